import type { PaymentMethod } from "../../api/types";
import { Field, Input } from "../../components/Input";
import { NativeSelect } from "./NativeSelect";

export function PaymentField({
  methods,
  code,
  onCode,
  change,
  onChange,
}: {
  methods: PaymentMethod[];
  code: string;
  onCode(code: string): void;
  change: string;
  onChange(text: string): void;
}) {
  return (
    <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
      <Field id="order-payment" label="Pagamento">
        <NativeSelect
          id="order-payment"
          disabled={methods.length === 0}
          value={code}
          onChange={(event) => onCode(event.target.value)}
        >
          <option value="">Forma de pagamento</option>
          {methods.map((method) => (
            <option key={method.code} value={method.code}>
              {method.label}
            </option>
          ))}
        </NativeSelect>
      </Field>
      {code === "CASH" && (
        <Field id="order-change" label="Troco para (R$)">
          <Input
            id="order-change"
            inputMode="decimal"
            placeholder="Opcional"
            value={change}
            onChange={(event) => onChange(event.target.value)}
          />
        </Field>
      )}
    </div>
  );
}
