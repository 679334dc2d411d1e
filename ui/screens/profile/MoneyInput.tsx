import type { ComponentProps } from "react";
import { Input } from "../../components/input";
import { onlyDigits } from "../../session/masks";

const reais = new Intl.NumberFormat("pt-BR", { minimumFractionDigits: 2, maximumFractionDigits: 2 });

export function formatCents(cents: number): string {
  return `R$ ${reais.format((Number.isFinite(cents) ? cents : 0) / 100)}`;
}

/** Typed digits fill the amount from the cents up, as on a card machine. */
export function centsFromTyping(text: string): number {
  const digits = onlyDigits(text).replace(/^0+/, "").slice(0, 9);
  return digits === "" ? 0 : Number(digits);
}

type MoneyInputProps = Omit<ComponentProps<"input">, "value" | "onChange"> & {
  cents: number;
  onCents(cents: number): void;
};

export function MoneyInput({ cents, onCents, ...props }: MoneyInputProps) {
  return (
    <Input
      inputMode="numeric"
      {...props}
      value={formatCents(cents)}
      onChange={(event) => onCents(centsFromTyping(event.target.value))}
    />
  );
}
