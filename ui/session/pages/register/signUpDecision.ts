// What the first registration step does with the sign-in service's answer to a sign-up, and with
// the sign-in attempt that tells an existing account from an unconfirmed one.

import { mentionsUnconfirmed, translateSignUpError } from "../../messages";
import { ALREADY_REGISTERED } from "./schemas";

interface AuthUserLike {
  id?: string;
  identities?: unknown[];
  email_confirmed_at?: string | null;
}

export interface SignUpAnswer {
  data: { user: AuthUserLike | null; session: { user: AuthUserLike } | null };
  error: { message: string } | null;
}

export type SignUpDecision =
  | { kind: "probe-existing" }
  | { kind: "failed"; message: string }
  | { kind: "confirm-email"; userId: string }
  | { kind: "store-address"; userId: string };

export const NO_USER_ID = "Nao foi possivel identificar o usuario autenticado para concluir o cadastro.";
export const UNCONFIRMED_ACCOUNT =
  "Esta conta ainda não confirmou o e-mail. Digite o código enviado para continuar.";

function mentionsAlreadyRegistered(message: string): boolean {
  const text = message.toLowerCase();
  return text.includes("already") || text.includes("registered");
}

export function decideSignUp({ data, error }: SignUpAnswer): SignUpDecision {
  // The service hides an existing address behind a user without identities.
  const emptyIdentities = !error && Array.isArray(data.user?.identities) && data.user.identities.length === 0;
  if ((error && mentionsAlreadyRegistered(error.message)) || emptyIdentities)
    return { kind: "probe-existing" };
  if (error) return { kind: "failed", message: translateSignUpError(error.message) };
  const userId = data.user?.id ?? data.session?.user?.id ?? "";
  if (!userId) return { kind: "failed", message: NO_USER_ID };
  const confirmed = Boolean(data.session?.user?.email_confirmed_at || data.user?.email_confirmed_at);
  if (confirmed && data.session?.user.id) return { kind: "store-address", userId: data.session.user.id };
  return { kind: "confirm-email", userId };
}

export type ProbeDecision =
  | { kind: "already-registered"; signedIn: boolean; message: string }
  | { kind: "unconfirmed"; notice: string };

/** A sign-in with the typed password: a session means the account exists and is usable. */
export function decideProbe(probe: {
  data: { session: unknown };
  error: { message: string } | null;
}): ProbeDecision {
  if (probe.data.session) return { kind: "already-registered", signedIn: true, message: ALREADY_REGISTERED };
  if (probe.error && mentionsUnconfirmed(probe.error.message))
    return { kind: "unconfirmed", notice: UNCONFIRMED_ACCOUNT };
  return { kind: "already-registered", signedIn: false, message: ALREADY_REGISTERED };
}
