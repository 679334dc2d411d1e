import { UserPlus } from "lucide-react";
import type { Customer, PaymentMethod } from "../../api/types";
import { Button } from "../../components/button";
import { Field, Input, Label } from "../../components/input";
import { addressLine } from "./checkout";
import { NativeSelect } from "./NativeSelect";

export function CustomerField({
  customers,
  loading,
  chosen,
  onChoose,
  onNew,
}: {
  customers: Customer[];
  loading: boolean;
  chosen: Customer | null;
  onChoose(whatsapp: string): void;
  onNew(): void;
}) {
  return (
    <div className="flex flex-col gap-1.5">
      <div className="flex items-center justify-between">
        <Label htmlFor="order-customer">Cliente</Label>
        <Button type="button" variant="link" size="sm" onClick={onNew}>
          <UserPlus />
          Novo cliente
        </Button>
      </div>
      <NativeSelect
        id="order-customer"
        disabled={loading}
        value={chosen?.whatsapp ?? ""}
        onChange={(event) => onChoose(event.target.value)}
      >
        <option value="">Selecione o cliente</option>
        {customers.map((customer) => (
          <option key={customer.whatsapp} value={customer.whatsapp}>
            {customer.name}
          </option>
        ))}
      </NativeSelect>
      {chosen && (
        <p className="text-xs text-slate-500" data-testid="customer-address">
          {addressLine(chosen)}
        </p>
      )}
    </div>
  );
}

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
