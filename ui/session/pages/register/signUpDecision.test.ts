import { describe, expect, it } from "vitest";
import { RATE_LIMITED } from "../../messages";
import { ALREADY_REGISTERED } from "./schemas";
import {
  NO_USER_ID,
  UNCONFIRMED_ACCOUNT,
  decideProbe,
  decideSignUp,
  type SignUpAnswer,
} from "./signUpDecision";

const user = (extra: Record<string, unknown> = {}) => ({ id: "u1", identities: [{}], ...extra });
const answer = (data: Partial<SignUpAnswer["data"]>, error: string | null = null): SignUpAnswer => ({
  data: { user: null, session: null, ...data },
  error: error === null ? null : { message: error },
});

describe("the sign-up decision", () => {
  it.each([
    ["an address already registered", answer({}, "User already registered"), { kind: "probe-existing" }],
    ["a user without identities", answer({ user: user({ identities: [] }) }), { kind: "probe-existing" }],
    ["a rate limit", answer({}, "email rate limit exceeded"), { kind: "failed", message: RATE_LIMITED }],
    [
      "an answer without user id",
      answer({ user: { identities: [{}] } }),
      { kind: "failed", message: NO_USER_ID },
    ],
    ["an unconfirmed new user", answer({ user: user() }), { kind: "confirm-email", userId: "u1" }],
    [
      "a confirmed user without session",
      answer({ user: user({ email_confirmed_at: "2026-01-01" }) }),
      { kind: "confirm-email", userId: "u1" },
    ],
    [
      "a confirmed user with a session",
      answer({ user: user(), session: { user: { id: "s1", email_confirmed_at: "2026-01-01" } } }),
      { kind: "store-address", userId: "s1" },
    ],
  ] as const)("%s", (_name, input, expected) => {
    expect(decideSignUp(input)).toEqual(expected);
  });

  it.each([
    ["a session", { data: { session: {} }, error: null }, { kind: "already-registered", signedIn: true }],
    [
      "an unconfirmed address",
      { data: { session: null }, error: { message: "Email not confirmed" } },
      { kind: "unconfirmed", notice: UNCONFIRMED_ACCOUNT },
    ],
    [
      "a wrong password",
      { data: { session: null }, error: { message: "Invalid login credentials" } },
      { kind: "already-registered", signedIn: false, message: ALREADY_REGISTERED },
    ],
  ] as const)("the probe with %s", (_name, probe, expected) => {
    expect(decideProbe(probe)).toMatchObject(expected);
  });
});
