// Texts and translations of the sign-in service's answers shown on the public pages.

import { NETWORK_FAILURE_MESSAGE } from "../api/request";
import { errorMessage } from "../components/errorMessage";

export const PASSWORD_TOO_SHORT = "A senha deve ter pelo menos 6 caracteres";
export const INVALID_EMAIL = "Informe um e-mail válido";
export const CUSTOMER_ACCOUNT_REFUSED = "Esta conta é de cliente. Use o app Kuvari para pedir.";
export const RATE_LIMITED =
  "Muitas tentativas foram feitas com este e-mail recentemente. Aguarde alguns minutos e tente novamente.";

function lower(message: string | null | undefined): string {
  return (message ?? "").toLowerCase();
}

export function mentionsUnconfirmed(message: string | null | undefined): boolean {
  const text = lower(message);
  return (
    text.includes("email not confirmed") ||
    text.includes("not confirmed") ||
    text.includes("confirm your email")
  );
}

export function mentionsRateLimit(message: string | null | undefined): boolean {
  const text = lower(message);
  return text.includes("email rate limit exceeded") || text.includes("rate limit");
}

export function translateSignInError(message: string): string {
  const text = lower(message);
  if (text.includes("invalid login credentials") || text.includes("invalid_credentials"))
    return "E-mail ou senha invalidos.";
  if (text.includes("email not confirmed")) return "Confirme seu e-mail antes de entrar.";
  return message;
}

export function translateSignUpError(message: string): string {
  if (mentionsRateLimit(message)) return RATE_LIMITED;
  if (mentionsUnconfirmed(message))
    return "Confirme seu e-mail pelo código enviado antes de finalizar o cadastro do restaurante.";
  return message;
}

export const CONFIRM_FAILED = "Não foi possível confirmar o e-mail. Tente novamente.";
export const RESEND_FAILED = "Não foi possível reenviar o código. Tente novamente.";

/** Errors of code verification and resend; `fallback` stands for an empty message. */
export function translateCodeError(
  message: string | null | undefined,
  code?: string | null,
  fallback: string = CONFIRM_FAILED,
): string {
  const text = `${lower(message)} ${lower(code)}`;
  if (mentionsRateLimit(text)) return RATE_LIMITED;
  if (["otp_expired", "token", "otp", "expired", "invalid"].some((word) => text.includes(word)))
    return "Código inválido ou expirado. Solicite um novo e tente novamente.";
  const plain = (message ?? "").trim();
  return plain !== "" ? plain : fallback;
}

/** A resend that threw instead of answering: a failed connection, or a failure of the client itself. */
export function translateResendThrow(error: unknown): string {
  if (error instanceof TypeError) return NETWORK_FAILURE_MESSAGE;
  const code = typeof error === "object" && error !== null && "code" in error ? String(error.code) : null;
  return translateCodeError(errorMessage(error, ""), code, RESEND_FAILED);
}
