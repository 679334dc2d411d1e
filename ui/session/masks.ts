// Input masks of the registration and address forms; each keeps only digits and rebuilds the mask.

export function onlyDigits(text: string): string {
  return text.replace(/\D+/g, "");
}

/** CPF (000.000.000-00) up to 11 digits, CNPJ (00.000.000/0000-00) from 12 to 14. */
export function maskDocument(text: string): string {
  const d = onlyDigits(text).slice(0, 14);
  if (d.length <= 11) {
    let out = d.slice(0, 3);
    if (d.length > 3) out += `.${d.slice(3, 6)}`;
    if (d.length > 6) out += `.${d.slice(6, 9)}`;
    if (d.length > 9) out += `-${d.slice(9, 11)}`;
    return out;
  }
  const head = `${d.slice(0, 2)}.${d.slice(2, 5)}.${d.slice(5, 8)}/${d.slice(8, 12)}`;
  return d.length > 12 ? `${head}-${d.slice(12)}` : head;
}

/** (DD) NNNN-NNNN for 10 digits, (DD) NNNNN-NNNN for 11, built up progressively. */
export function maskWhatsapp(text: string): string {
  const d = onlyDigits(text).slice(0, 11);
  if (d.length <= 2) return d;
  if (d.length <= 6) return `(${d.slice(0, 2)}) ${d.slice(2)}`;
  const split = d.length === 11 ? 7 : 6;
  return `(${d.slice(0, 2)}) ${d.slice(2, split)}-${d.slice(split)}`;
}

/** 00000-000 */
export function maskCep(text: string): string {
  const d = onlyDigits(text).slice(0, 8);
  return d.length <= 5 ? d : `${d.slice(0, 5)}-${d.slice(5)}`;
}
