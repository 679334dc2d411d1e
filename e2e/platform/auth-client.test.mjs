// The official sign-in client against the real kuvari-local-platform binary.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { AuthClient } from "@supabase/auth-js";
import { startPlatform, readOutbox, DEV_ANON_KEY } from "../support/platform.mjs";

let platform;

before(async () => {
  platform = await startPlatform();
});

after(async () => {
  await platform?.stop();
});

function client(key = DEV_ANON_KEY) {
  return new AuthClient({
    url: `${platform.url}/auth/v1`,
    headers: { apikey: key },
    persistSession: false,
    autoRefreshToken: false,
    detectSessionInUrl: false,
  });
}

async function latestMail(to, kind) {
  const mails = (await readOutbox(platform.url, to)).filter((m) => m.kind === kind);
  assert.ok(mails.length > 0, `no ${kind} message for ${to}`);
  return mails.at(-1);
}

test("sign-up, code, sign-in, refresh, new password and sign-out", async () => {
  const auth = client();
  const email = "Dona.Maria@Example.com";
  const signUp = await auth.signUp({
    email,
    password: "segredo-1",
    options: { data: { name: "Cantina da Maria", slug: "cantina-da-maria" } },
  });
  assert.equal(signUp.error, null);
  assert.equal(signUp.data.session, null);
  assert.equal(signUp.data.user.email, "dona.maria@example.com");
  assert.equal(signUp.data.user.user_metadata.slug, "cantina-da-maria");
  assert.equal(signUp.data.user.email_confirmed_at, null);

  const early = await auth.signInWithPassword({ email, password: "segredo-1" });
  assert.equal(early.error?.message, "Email not confirmed");

  const mail = await latestMail("dona.maria@example.com", "signup");
  assert.match(mail.code, /^\d{6}$/);
  const wrong = await auth.verifyOtp({ email, token: mail.code === "000000" ? "111111" : "000000", type: "signup" });
  assert.match(wrong.error?.message ?? "", /expired or is invalid/);

  const verified = await auth.verifyOtp({ email, token: mail.code, type: "signup" });
  assert.equal(verified.error, null);
  assert.ok(verified.data.session.access_token);
  assert.ok(verified.data.user.email_confirmed_at);
  assert.equal(verified.data.user.app_metadata.product_role, "restaurant_owner");

  const signIn = await auth.signInWithPassword({ email, password: "segredo-1" });
  assert.equal(signIn.error, null);
  const first = signIn.data.session;
  assert.equal(first.token_type, "bearer");
  assert.ok(first.expires_at > Date.now() / 1000);
  const claims = JSON.parse(Buffer.from(first.access_token.split(".")[1], "base64url").toString());
  assert.equal(claims.sub, first.user.id);
  assert.equal(claims.email, "dona.maria@example.com");
  assert.equal(claims.app_metadata.product_role, "restaurant_owner");

  const refreshed = await auth.refreshSession();
  assert.equal(refreshed.error, null);
  assert.notEqual(refreshed.data.session.refresh_token, first.refresh_token);
  assert.equal(refreshed.data.user.id, first.user.id);

  // A repeated refresh right after the rotation gets the current token instead of ending the session.
  const repeated = await client().refreshSession({ refresh_token: first.refresh_token });
  assert.equal(repeated.error, null);
  assert.equal(repeated.data.session.refresh_token, refreshed.data.session.refresh_token);
  const again = await auth.signInWithPassword({ email, password: "segredo-1" });
  assert.equal(again.error, null);

  const updated = await auth.updateUser({ password: "segredo-2" });
  assert.equal(updated.error, null);

  const user = await auth.getUser();
  assert.equal(user.data.user.email, "dona.maria@example.com");

  const token = (await auth.getSession()).data.session.access_token;
  const out = await auth.signOut();
  assert.equal(out.error, null);
  assert.equal((await auth.getSession()).data.session, null);
  const afterOut = await client().getUser(token);
  assert.ok(afterOut.error, "a signed-out session's token must be refused");

  const old = await auth.signInWithPassword({ email, password: "segredo-1" });
  assert.equal(old.error?.message, "Invalid login credentials");
  const fresh = await auth.signInWithPassword({ email, password: "segredo-2" });
  assert.equal(fresh.error, null);
});

test("wrong password and unknown account both give the same message", async () => {
  const auth = client();
  await auth.signUp({ email: "joao@example.com", password: "senha-boa" });
  const mail = await latestMail("joao@example.com", "signup");
  await auth.verifyOtp({ email: "joao@example.com", token: mail.code, type: "email" });
  for (const [email, password] of [
    ["joao@example.com", "senha-errada"],
    ["ninguem@example.com", "senha-boa"],
  ]) {
    const r = await auth.signInWithPassword({ email, password });
    assert.equal(r.error?.message, "Invalid login credentials");
    assert.equal(r.error?.code, "invalid_credentials");
    assert.equal(r.data.session, null);
  }
  const dup = await auth.signUp({ email: "joao@example.com", password: "outra-senha" });
  assert.equal(dup.error?.message, "User already registered");
});

test("password recovery link opens the page with a recovery session", async () => {
  const auth = client();
  await auth.signUp({ email: "rita@example.com", password: "senha-rita" });
  await auth.verifyOtp({ email: "rita@example.com", token: (await latestMail("rita@example.com", "signup")).code, type: "signup" });
  const redirectTo = `${platform.url}/reset-password`;
  const sent = await auth.resetPasswordForEmail("rita@example.com", { redirectTo });
  assert.equal(sent.error, null);
  const mail = await latestMail("rita@example.com", "recovery");
  const res = await fetch(mail.link, { redirect: "manual" });
  assert.equal(res.status, 303);
  const location = new URL(res.headers.get("location"));
  assert.equal(`${location.origin}${location.pathname}`, redirectTo);
  const fragment = new URLSearchParams(location.hash.slice(1));
  assert.equal(fragment.get("type"), "recovery");
  const { data } = await client().getUser(fragment.get("access_token"));
  assert.equal(data.user.email, "rita@example.com");
  // The link works once.
  const second = await fetch(mail.link, { redirect: "manual" });
  assert.match(second.headers.get("location"), /error_code=otp_expired/);
});

test("a foreign publishable key is refused", async () => {
  const r = await client("sb_publishable_someone_else_0000000000000000").signInWithPassword({
    email: "joao@example.com",
    password: "senha-boa",
  });
  assert.ok(r.error);
  assert.equal(r.data.session, null);
});
