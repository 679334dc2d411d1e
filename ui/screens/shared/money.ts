// Money as the screens handle it: integer cents for every sum and comparison, reais only at the edges
// (the records keep reais, the screen shows "R$ 6,70"). Binary fractions never add up: 6.7 + 3 × 6.1
// is 24.999999999999996, and a R$ 25,00 minimum would refuse it.

import { toCents } from "../../api/money";

let currency: Intl.NumberFormat | undefined;

/** "R$ 6,70" (pt-BR, with the non-breaking space of the locale). */
export function formatCents(cents: number): string {
  currency ??= new Intl.NumberFormat("pt-BR", { style: "currency", currency: "BRL" });
  const whole = Number.isFinite(cents) ? Math.round(cents) : 0;
  return currency.format(whole === 0 ? 0 : whole / 100);
}

/** Cents of an amount kept in reais by a record (6.7 → 670); anything unreadable counts as nothing. */
export function centsOf(reais: number | null | undefined): number {
  return typeof reais === "number" && Number.isFinite(reais) ? toCents(reais) : 0;
}

/** Sum of amounts in cents; each is rounded to a whole cent first, so noise never accumulates. */
export function addCents(...amounts: number[]): number {
  return amounts.reduce((sum, amount) => sum + (Number.isFinite(amount) ? Math.round(amount) : 0), 0);
}

/**
 * An amount typed as text ("50", "50,5", "50.50") in cents: null when blank, NaN when unreadable,
 * negative or finer than a cent. No thousands separators: "1.000,5" is unreadable, not a thousand.
 */
export function parseMoney(text: string): number | null {
  const trimmed = text.trim();
  if (!trimmed) return null;
  const match = /^(\d+)(?:[.,](\d{1,2}))?$/.exec(trimmed);
  if (!match) return Number.NaN;
  const fraction = (match[2] ?? "").padEnd(2, "0");
  return Number(match[1]) * 100 + Number(fraction);
}

/** Typed digits fill the amount from the cents up, as on a card machine ("R$ 0,05" then "R$ 0,50"). */
export function centsFromTyping(text: string): number {
  const digits = text.replace(/\D/g, "").replace(/^0+/, "").slice(0, 11);
  return digits === "" ? 0 : Number(digits);
}
