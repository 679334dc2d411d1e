// The backend carries money as integer cents; the interface keeps reais.

export function fromCents(cents: number): number {
  return cents / 100;
}

/** Reais to cents, halves rounded towards positive infinity (1.005 → 101, -1.005 → -100). */
export function toCents(reais: number): number {
  // x * 100 carries binary noise (1.005 * 100 = 100.49999999999999); 15 significant digits drop it.
  const scaled = Number((reais * 100).toPrecision(15));
  const rounded = Math.round(scaled);
  return rounded === 0 ? 0 : rounded;
}

let currency: Intl.NumberFormat | undefined;

/** "R$ 12,50"; a sum that rounds to zero never shows as "-R$ 0,00". */
export function formatCurrency(reais: number): string {
  currency ??= new Intl.NumberFormat("pt-BR", { style: "currency", currency: "BRL" });
  const rounded = Math.round(reais * 100) / 100;
  return currency.format(rounded === 0 ? 0 : rounded);
}
