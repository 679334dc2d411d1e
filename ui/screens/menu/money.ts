let currency: Intl.NumberFormat | undefined;

export function formatBRL(reais: number): string {
  currency ??= new Intl.NumberFormat("pt-BR", { style: "currency", currency: "BRL" });
  return currency.format(reais);
}

/** Cents built from the digits typed, whatever else the text holds. */
export function centsFromTyped(text: string): number {
  const digits = text.replace(/\D/g, "").slice(0, 12);
  return digits === "" ? 0 : Number(digits);
}
