// The new-customer form: masks, field rules and how a failed save is told to the operator.

import { z } from "zod";
import { maskWhatsapp, onlyDigits } from "../../session/masks";

export const STATES = [
  "AC",
  "AL",
  "AP",
  "AM",
  "BA",
  "CE",
  "DF",
  "ES",
  "GO",
  "MA",
  "MT",
  "MS",
  "MG",
  "PA",
  "PB",
  "PR",
  "PE",
  "PI",
  "RJ",
  "RN",
  "RS",
  "RO",
  "RR",
  "SC",
  "SP",
  "SE",
  "TO",
] as const;

/** National digits: a leading country code 55 is dropped from 12 or 13 digits. */
export function nationalWhatsapp(text: string): string {
  const digits = onlyDigits(text);
  const national =
    (digits.length === 12 || digits.length === 13) && digits.startsWith("55") ? digits.slice(2) : digits;
  return national;
}

/** (DD) NNNNN-NNNN as the operator types, pasted numbers with +55 included. */
export function maskCustomerWhatsapp(text: string): string {
  return maskWhatsapp(nationalWhatsapp(text).slice(0, 11));
}

export const customerSchema = z.object({
  name: z.string().trim().min(1, "Informe o nome do cliente"),
  whatsapp: z
    .string()
    .refine((value) => [10, 11].includes(nationalWhatsapp(value).length), "Informe um WhatsApp válido"),
  cep: z.string().regex(/^\d{5}-\d{3}$/, "Informe um CEP válido"),
  state: z.string().min(1, "Informe a UF"),
  city: z.string().trim().min(1, "Informe a cidade"),
  neighborhood: z.string().trim().min(1, "Informe o bairro"),
  street: z.string().trim().min(1, "Informe o endereço"),
  number: z.string().trim().min(1, "Informe o número"),
  complement: z.string(),
});

export type CustomerForm = z.infer<typeof customerSchema>;

export const EMPTY_CUSTOMER: CustomerForm = {
  name: "",
  whatsapp: "",
  cep: "",
  state: "",
  city: "",
  neighborhood: "",
  street: "",
  number: "",
  complement: "",
};

/** The backend refuses a WhatsApp already registered in words like these. */
export function isDuplicateFailure(message: string): boolean {
  return /já existe|already|conflict|duplicate/i.test(message);
}
