// The written part of an address (city, neighbourhood, street, number, complement) as form fields,
// shared by the store registration and the counter's customer form.

import type { FieldErrors, FieldValues, Path, UseFormRegister } from "react-hook-form";
import { Field, Input } from "../components/Input";
import { onlyDigits } from "./masks";

export type AddressTextField = "city" | "neighborhood" | "street" | "number" | "complement";

const LABELS: Record<AddressTextField, string> = {
  city: "Cidade",
  neighborhood: "Bairro",
  street: "Endereço",
  number: "Número",
  complement: "Complemento (opcional)",
};

export interface AddressFieldSpec {
  name: AddressTextField;
  placeholder: string;
  /** Filled from the postal code and not to be typed over. */
  readOnly?: boolean;
  digitsOnly?: boolean;
}

export function AddressTextFields<T extends FieldValues & Record<AddressTextField, string>>({
  idPrefix,
  fields,
  register,
  errors,
}: {
  idPrefix: string;
  /** In the order the form shows them. */
  fields: readonly AddressFieldSpec[];
  register: UseFormRegister<T>;
  errors: FieldErrors<T>;
}) {
  const messages = errors as FieldErrors<Record<AddressTextField, string>>;
  return fields.map(({ name, placeholder, readOnly, digitsOnly }) => {
    const id = `${idPrefix}-${name}`;
    const field = register(name as Path<T>);
    const error = messages[name]?.message;
    return (
      <Field key={name} id={id} label={LABELS[name]} error={error}>
        <Input
          id={id}
          placeholder={placeholder}
          readOnly={readOnly}
          inputMode={digitsOnly ? "numeric" : undefined}
          aria-invalid={error ? true : undefined}
          {...field}
          onChange={(event) => {
            if (digitsOnly) event.target.value = onlyDigits(event.target.value);
            void field.onChange(event);
          }}
        />
      </Field>
    );
  });
}
