// Finding a customer at the counter by what the caller says: part of the name (any case, with or
// without accents) or digits of the phone, however they are grouped.

import type { Customer } from "../../api/types";
import { onlyDigits } from "../../session/masks";

/** Longer lists are cut: the operator types on instead of scrolling. */
export const MAX_MATCHES = 8;

const PHONE_LIKE = /^[\d\s()+.-]+$/;

function folded(text: string): string {
  return text
    .normalize("NFD")
    .replace(/\p{Diacritic}/gu, "")
    .toLowerCase()
    .trim();
}

function matches(customer: Customer, query: string): boolean {
  if (PHONE_LIKE.test(query)) {
    const digits = onlyDigits(query);
    const phone = onlyDigits(customer.whatsapp);
    // Numbers are kept without the country code: "+55 81 9…" finds "(81) 9…".
    const national = query.startsWith("+55") ? digits.slice(2) : digits;
    return phone.includes(digits) || phone.includes(national);
  }
  return folded(customer.name).includes(folded(query));
}

/** The customers that fit the query, in list order, at most `MAX_MATCHES`; all of them for a blank one. */
export function searchCustomers(customers: Customer[], query: string): Customer[] {
  const text = query.trim();
  const found = text === "" ? customers : customers.filter((customer) => matches(customer, text));
  return found.slice(0, MAX_MATCHES);
}
