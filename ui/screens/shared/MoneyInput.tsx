import type { ComponentProps } from "react";
import { Input } from "../../components/Input";
import { centsFromTyping, formatCents } from "./money";

type MoneyInputProps = Omit<ComponentProps<"input">, "value" | "onChange" | "type"> & {
  cents: number;
  onCents(cents: number): void;
};

/** Typed digits build the amount in cents, shown in reais. */
export function MoneyInput({ cents, onCents, ...props }: MoneyInputProps) {
  return (
    <Input
      inputMode="numeric"
      {...props}
      value={formatCents(cents)}
      onChange={(event) => onCents(centsFromTyping(event.target.value))}
      onKeyDown={(event) => {
        props.onKeyDown?.(event);
        if (event.key === "Backspace" && !event.defaultPrevented) {
          // Backspace drops the last digit even when the caret sits after the currency sign's text.
          event.preventDefault();
          onCents(Math.floor(Math.max(0, cents) / 10));
        }
      }}
    />
  );
}
