import type { ComponentProps } from "react";
import { fromCents, toCents } from "../../api/money";
import { Input } from "../../components/input";
import { centsFromTyped, formatBRL } from "./money";

type MoneyInputProps = Omit<ComponentProps<"input">, "value" | "onChange" | "type"> & {
  /** Value in reais. */
  value: number;
  onValueChange: (reais: number) => void;
};

/** Typed digits build the amount in cents, shown in reais. */
export function MoneyInput({ value, onValueChange, ...props }: MoneyInputProps) {
  return (
    <Input
      inputMode="numeric"
      {...props}
      value={formatBRL(value)}
      onChange={(event) => onValueChange(fromCents(centsFromTyped(event.target.value)))}
      onKeyDown={(event) => {
        props.onKeyDown?.(event);
        if (event.key === "Backspace" && !event.defaultPrevented) {
          // Backspace drops the last digit even when the caret sits after the currency sign's text.
          event.preventDefault();
          onValueChange(fromCents(Math.floor(toCents(value) / 10)));
        }
      }}
    />
  );
}
