// Phones of riders and customers: stored as digits, shown masked, offered as WhatsApp links.

export function phoneDigitsOf(text: string): string {
  return text.replace(/\D/g, "");
}

/** Brazilian digits without the country code, at most 11. */
export function nationalDigits(text: string): string {
  let digits = phoneDigitsOf(text);
  if (digits.startsWith("55") && (digits.length === 12 || digits.length === 13)) digits = digits.slice(2);
  return digits.slice(0, 11);
}

/** (DD) NNNN-NNNN, (DD) NNNNN-NNNN for mobiles, built up progressively while typing. */
export function formatPhone(text: string): string {
  const digits = nationalDigits(text);
  if (digits.length <= 2) return digits;
  const area = `(${digits.slice(0, 2)}) `;
  const local = digits.slice(2);
  if (digits.length <= 6) return area + local;
  const split = digits.length === 11 ? 5 : 4;
  return `${area}${local.slice(0, split)}-${local.slice(split)}`;
}

/** WhatsApp click-to-chat address, or null without digits. */
export function whatsappUrl(phone: string): string | null {
  const digits = phoneDigitsOf(phone);
  if (!digits) return null;
  const number = digits.startsWith("55") ? digits : `55${digits}`;
  return `https://wa.me/${number}`;
}
