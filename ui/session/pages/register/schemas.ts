// The fields of the registration steps and their rules.

import { z } from "zod";
import { INVALID_EMAIL, PASSWORD_TOO_SHORT } from "../../messages";
import { onlyDigits } from "../../masks";
import { SLUG_BAD_CHARACTERS, SLUG_MAX_LENGTH, SLUG_PATTERN, SLUG_TOO_SHORT } from "../../slug";

export type RegisterStep = "start-register" | "confirm-email" | "store-address";

export const RESEND_COOLDOWN_S = 60;
export const FINISH_REDIRECT_MS = 1200;
export const COPY_NOTICE_MS = 2000;
export const ALREADY_REGISTERED = "Este e-mail já está cadastrado. Faça login para continuar.";
export const CODE_RULE = "Informe o código de 6 a 8 dígitos enviado no e-mail.";

export const startSchema = z.object({
  email: z.string().trim().pipe(z.email(INVALID_EMAIL)),
  password: z.string().min(6, PASSWORD_TOO_SHORT),
  name: z.string().trim().min(1, "Informe o nome da sua loja"),
  slug: z
    .string()
    .min(3, SLUG_TOO_SHORT)
    .max(SLUG_MAX_LENGTH, SLUG_BAD_CHARACTERS)
    .regex(SLUG_PATTERN, SLUG_BAD_CHARACTERS),
  document: z
    .string()
    .refine((v) => [11, 14].includes(onlyDigits(v).length), "Informe um CPF ou CNPJ valido"),
  whatsapp: z.string().refine((v) => [10, 11].includes(onlyDigits(v).length), "Informe um WhatsApp valido"),
});
export type StartValues = z.infer<typeof startSchema>;

export const addressSchema = z.object({
  cep: z.string().regex(/^\d{5}-\d{3}$/, "Informe um CEP válido"),
  state: z.string().trim().min(1, "Selecione o estado"),
  city: z.string().trim().min(1, "Informe a cidade"),
  neighborhood: z.string().trim().min(1, "Informe o bairro"),
  complement: z.string(),
  street: z.string().trim().min(1, "Informe o endereço"),
  number: z.string().trim().min(1, "Informe o número"),
});
export type AddressValues = z.infer<typeof addressSchema>;

export const STATES: { value: string; label: string }[] = [
  { value: "SP", label: "São Paulo" },
  { value: "RJ", label: "Rio de Janeiro" },
  { value: "MG", label: "Minas Gerais" },
];

/** The six to eight digits of a confirmation code, or the rule's message. */
export function codeRuleError(code: string): string | null {
  return /^\d{6,8}$/.test(code) ? null : CODE_RULE;
}
