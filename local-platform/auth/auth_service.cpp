/*
 * Runs the sign-in service directly on the database: accounts, sessions with rotating refresh
 * tokens, signed access tokens, and one-time codes and links sent through the outbox. Writes that
 * must land together hold the database mutex inside a Transaction. Each path that signs someone in
 * ends in issue_session, which records the session and refresh token, stamps last_sign_in_at and
 * signs claims with the configured secret. authenticate accepts an access token only while its
 * session row exists, belongs to the token's subject and is unrevoked, so revocations by refresh
 * reuse, recovery, password change and logout take effect at once.
 */
#include "local-platform/auth/auth_service.h"

#include <fmt/format.h>

#include <algorithm>
#include <regex>

#include "local-platform/auth/jwt.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {

namespace {

// After this many wrong codes, open codes of the account are marked used; see verify_code.
constexpr int kMaxCodeAttempts = 5;
// A rotated refresh token used again this soon is the same client retrying, not a stolen copy.
constexpr std::int64_t kRefreshReuseGraceMs = 10 * 1000;
// Refreshing keeps a session alive for at most this long after sign-in.
constexpr std::int64_t kSessionLifetimeMs = 30LL * 24 * 3600 * 1000;

// Wrong, expired, used and unknown-account codes all produce this same 403.
AuthError invalid_otp() {
  return {403, "otp_expired", "Token has expired or is invalid"};
}

// Any kind other than recovery gets the confirmation subject.
std::string kind_subject(const std::string& kind) {
  if (kind == "recovery") return "Redefinição de senha Kuvari";
  return "Confirme seu e-mail no Kuvari";
}

}  // namespace

std::string normalize_email(const std::string& email) {
  auto b = email.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  auto e = email.find_last_not_of(" \t");
  std::string out = email.substr(b, e - b + 1);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

// At most 254 characters, one @, a dot after it with text on both sides, and no whitespace.
bool is_valid_email(const std::string& email) {
  static const std::regex re(R"(^[^\s@]+@[^\s@]+\.[^\s@]+$)");
  return email.size() <= 254 && std::regex_match(email, re);
}

AuthService::AuthService(store::Db& db, Outbox& outbox, domain::Clock clock, AuthSettings settings, LinkBuilder links)
    : db_(db), outbox_(outbox), clock_(std::move(clock)), settings_(std::move(settings)), links_(std::move(links)) {
  // Hashed with the configured cost, so checking against it takes as long as against a real
  // account.
  dummy_hash_ = hash_password(domain::random_token(16), settings_.hash_cost);
}

// Exact match, so callers must pass an already normalized address.
std::optional<std::string> AuthService::user_id_by_email(const std::string& email) {
  auto reader = db_.read();
  auto s = reader.prepare("SELECT id FROM users WHERE email = ?");
  s.bind_all(email);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

Json AuthService::user_json(const std::string& user_id) {
  auto reader = db_.read();
  auto s = reader.prepare(
      "SELECT email, email_confirmed_at, user_metadata, product_role, last_sign_in_at, created_at, updated_at "
      "FROM users WHERE id = ?");
  s.bind_all(user_id);
  if (!s.step()) throw AuthError(404, "user_not_found", "User not found");
  // Null stays null in the reply; email_confirmed_at and confirmed_at share this value, and
  // email_verified is true exactly when it is set.
  auto confirmed = s.is_null(1) ? Json(nullptr) : Json(s.text(1));
  auto last = s.is_null(4) ? Json(nullptr) : Json(s.text(4));
  // Stored metadata that fails to parse or is not an object is shown as {}.
  auto meta = Json::parse(s.text(2), nullptr, false);
  if (!meta.is_object()) meta = Json::object();
  // The single email identity repeats the user id under three names.
  Json identity = {
      {"identity_id", user_id},
      {"id", user_id},
      {"user_id", user_id},
      {"identity_data",
       {{"email", s.text(0)}, {"email_verified", !confirmed.is_null()}, {"phone_verified", false}, {"sub", user_id}}},
      {"provider", "email"},
      {"last_sign_in_at", last},
      {"created_at", s.text(5)},
      {"updated_at", s.text(6)},
      {"email", s.text(0)}};
  return {{"id", user_id},
          {"aud", "authenticated"},
          {"role", "authenticated"},
          {"email", s.text(0)},
          {"email_confirmed_at", confirmed},
          {"phone", ""},
          {"confirmed_at", confirmed},
          {"last_sign_in_at", last},
          {"app_metadata", {{"provider", "email"}, {"providers", {"email"}}, {"product_role", s.text(3)}}},
          {"user_metadata", meta},
          {"identities", Json::array({identity})},
          {"created_at", s.text(5)},
          {"updated_at", s.text(6)},
          {"is_anonymous", false}};
}

// Metadata travels with every user record; a few kilobytes hold what the panel keeps there.
void AuthService::check_metadata_size(const Json& metadata) {
  // Measured on the serialized JSON.
  constexpr std::size_t kMaxMetadataBytes = 4096;
  if (metadata.dump().size() > kMaxMetadataBytes)
    throw AuthError(400, "validation_failed", "User metadata is too large");
}

Json AuthService::issue_session(const std::string& user_id, const std::optional<std::string>& session_id,
                                const std::optional<std::string>& current_refresh) {
  auto now = clock_();
  // Whole seconds, used for iat, exp and the amr timestamp.
  auto now_s = domain::epoch_ms(now) / 1000;
  // Three call shapes: a new sign-in passes neither optional and gets a new session and refresh
  // token; a rotation passes the session and gets a new refresh token in it; a retry within the
  // grace period passes both and nothing new is stored.
  std::string sid = session_id.value_or(domain::new_uuid());
  std::string refresh = current_refresh.value_or(domain::random_token(32));
  {
    std::lock_guard lock(db_.mutex());
    store::Transaction tx(db_);
    if (!session_id)
      db_.run("INSERT INTO sessions (id, user_id, created_at, created_ms) VALUES (?, ?, ?, ?)", sid, user_id,
              domain::iso_utc(now), domain::epoch_ms(now));
    if (!current_refresh)
      db_.run("INSERT INTO refresh_tokens (token_hash, session_id, created_ms) VALUES (?, ?, ?)",
              domain::sha256_hex(refresh), sid, domain::epoch_ms(now));
    // Runs in every shape, so a refresh also moves last_sign_in_at.
    db_.run("UPDATE users SET last_sign_in_at = ? WHERE id = ?", domain::iso_utc(now), user_id);
    tx.commit();
  }
  // Read after the commit, so the returned record shows the new sign-in time.
  Json user = user_json(user_id);
  // With token_ttl_seconds 3600 and now_s 1,000,000, exp and expires_at are both 1,003,600.
  std::int64_t exp = now_s + settings_.token_ttl_seconds;
  Json claims = {{"aud", "authenticated"},
                 {"exp", exp},
                 {"iat", now_s},
                 {"iss", settings_.issuer},
                 {"sub", user_id},
                 {"email", user["email"]},
                 {"phone", ""},
                 {"app_metadata", user["app_metadata"]},
                 {"role", "authenticated"},
                 {"aal", "aal1"},
                 {"amr", Json::array({{{"method", "password"}, {"timestamp", now_s}}})},
                 {"session_id", sid},
                 {"is_anonymous", false}};
  return {{"access_token", sign_jwt(claims, settings_.jwt_secret)},
          {"token_type", "bearer"},
          {"expires_in", settings_.token_ttl_seconds},
          {"expires_at", exp},
          {"refresh_token", refresh},
          {"user", user}};
}

void AuthService::check_email_rate(const std::string& email) {
  // A zero or negative interval turns the limit off.
  if (settings_.email_min_interval_seconds <= 0) return;
  // Any message to this address within the interval refuses the request.
  if (outbox_.recent_count(email, settings_.email_min_interval_seconds) > 0)
    throw AuthError(429, "over_email_send_rate_limit", "email rate limit exceeded");
}

void AuthService::send_one_time(const std::string& user_id, const std::string& email, const std::string& kind,
                                const std::string& redirect_to) {
  // A six-digit code for typing and a separate random token for the link, each stored only as a
  // hash.
  auto code = domain::numeric_code(6);
  auto link_token = domain::random_token(24);
  auto now_ms = domain::epoch_ms(clock_());
  {
    std::lock_guard lock(db_.mutex());
    store::Transaction tx(db_);
    // Older unused codes of the same kind are spent first, so only the newest message works; codes
    // of other kinds stay open.
    db_.run("UPDATE one_time_tokens SET used = 1 WHERE user_id = ? AND kind = ?", user_id, kind);
    db_.run(
        "INSERT INTO one_time_tokens (user_id, kind, code_hash, link_hash, redirect_to, expires_ms) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        user_id, kind, domain::sha256_hex(user_id + ":" + code), domain::sha256_hex(link_token), redirect_to,
        now_ms + std::int64_t{settings_.otp_ttl_seconds} * 1000);
    tx.commit();
  }
  // The link is built after the commit from the plain token, which the database never stores.
  auto link = links_(kind, link_token, redirect_to);
  std::string body = kind == "recovery"
                         ? fmt::format("Use o código {} ou abra o link para criar uma nova senha: {}", code, link)
                         : fmt::format("Seu código de confirmação é {}. Ou abra o link: {}", code, link);
  outbox_.send({email, kind, kind_subject(kind), code, link, body});
}

Json AuthService::sign_up(const std::string& raw_email, const std::string& password, const Json& metadata,
                          const std::string& redirect_to) {
  // Checks run in order: metadata size, address format, password length, then an existing account.
  check_metadata_size(metadata);
  auto email = normalize_email(raw_email);
  if (!is_valid_email(email))
    throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  if (password.size() < 6) throw AuthError(422, "weak_password", "Password should be at least 6 characters.");
  // An existing address is never registered twice: confirmed ones are refused, unconfirmed ones
  // get a new code only when the password matches, and both refusals read the same.
  if (auto existing = user_id_by_email(email)) {
    auto user = user_json(*existing);
    if (!user["email_confirmed_at"].is_null()) throw AuthError(422, "user_already_exists", "User already registered");
    std::string hash;
    {
      std::lock_guard lock(db_.mutex());
      auto s = db_.prepare("SELECT password_hash FROM users WHERE id = ?");
      s.bind_all(*existing);
      s.step();
      hash = s.text(0);
    }
    // An unconfirmed account signed up again with its own password gets a fresh code.
    if (!verify_password(hash, password)) throw AuthError(422, "user_already_exists", "User already registered");
    // Checked before sending, so a repeat inside the interval gets 429 and the earlier code stays
    // valid.
    check_email_rate(email);
    send_one_time(*existing, email, "signup", redirect_to);
    return user;
  }
  // Checked before the insert, so a refused sign-up creates no account.
  check_email_rate(email);
  auto hash = hash_password(password, settings_.hash_cost);
  auto id = domain::new_uuid();
  auto now = domain::iso_utc(clock_());
  {
    std::lock_guard lock(db_.mutex());
    // No email_confirmed_at: password sign-in stays refused until a code or link confirms the
    // address.
    db_.run(
        "INSERT INTO users (id, email, password_hash, user_metadata, created_at, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?)",
        id, email, hash, (metadata.is_object() ? metadata : Json::object()).dump(), now, now);
  }
  send_one_time(id, email, "signup", redirect_to);
  return user_json(id);
}

std::string AuthService::create_confirmed_user(const std::string& raw_email, const std::string& password,
                                               const Json& metadata) {
  // No format, length or rate checks and no message; the account is confirmed at creation.
  auto email = normalize_email(raw_email);
  auto hash = hash_password(password, settings_.hash_cost);
  auto id = domain::new_uuid();
  auto now = domain::iso_utc(clock_());
  std::lock_guard lock(db_.mutex());
  db_.run(
      "INSERT INTO users (id, email, password_hash, email_confirmed_at, user_metadata, created_at, updated_at) "
      "VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, email, hash, now, metadata.dump(), now, now);
  return id;
}

Json AuthService::password_grant(const std::string& raw_email, const std::string& password) {
  auto email = normalize_email(raw_email);
  std::optional<std::string> id;
  // Starts as the throwaway hash so the verification below runs whether or not the address is
  // found.
  std::string hash = dummy_hash_;
  bool confirmed = false;
  {
    std::lock_guard lock(db_.mutex());
    auto s = db_.prepare("SELECT id, password_hash, email_confirmed_at FROM users WHERE email = ?");
    s.bind_all(email);
    if (s.step()) {
      id = s.text(0);
      hash = s.text(1);
      confirmed = !s.is_null(2);
    }
  }
  // The hash is checked even for unknown accounts so both answers take the same time.
  bool ok = verify_password(hash, password);
  // Unknown address and wrong password give the same error.
  if (!id || !ok) throw AuthError(400, "invalid_credentials", kInvalidCredentials);
  // Only reached with the correct password.
  if (!confirmed) throw AuthError(400, "email_not_confirmed", "Email not confirmed");
  return issue_session(*id);
}

Json AuthService::refresh_grant(const std::string& refresh_token) {
  if (refresh_token.empty()) throw AuthError(400, "validation_failed", "Refresh token is missing");
  // Tokens are looked up by hash, the same way issue_session stores them.
  auto hash = domain::sha256_hex(refresh_token);
  auto now_ms = domain::epoch_ms(clock_());
  // One rotation at a time, so two refreshes with the same token see each other.
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare(
      "SELECT r.session_id, r.revoked, s.revoked, s.user_id, r.rotated_ms, r.child_sealed, s.created_ms "
      "FROM refresh_tokens r JOIN sessions s ON s.id = r.session_id WHERE r.token_hash = ?");
  s.bind_all(hash);
  if (!s.step()) throw AuthError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  auto session_id = s.text(0), user_id = s.text(3);
  // A revoked session, or one whose sign-in was more than 30 days (2,592,000,000 ms) ago, is
  // refused; rows without created_ms have no age limit.
  if (s.integer(2) != 0 || (!s.is_null(6) && now_ms - s.integer(6) > kSessionLifetimeMs))
    throw AuthError(400, "session_not_found", "Session from session_id claim in JWT does not exist");
  // An already rotated token: used again 8,000 ms after its rotation while its child is unrevoked,
  // it gets that child back through issue_session, which stores nothing new; at 11,000 ms, or once
  // the child was rotated in turn, the whole session is revoked.
  if (s.integer(1) != 0) {
    // The same client may refresh twice (a retry, two tabs): shortly after a rotation it gets the current child.
    if (!s.is_null(4) && !s.is_null(5) && now_ms - s.integer(4) <= kRefreshReuseGraceMs)
      if (auto child = live_child(refresh_token, s.text(5))) return issue_session(user_id, session_id, *child);
    // Otherwise someone else may hold a copy, so the whole session ends.
    db_.run("UPDATE sessions SET revoked = 1 WHERE id = ?", session_id);
    throw AuthError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  // The parent is revoked and stamped before the child exists, so the grace window starts at
  // rotation.
  db_.run("UPDATE refresh_tokens SET revoked = 1, rotated_ms = ? WHERE token_hash = ?", now_ms, hash);
  // Same session id, new refresh token.
  auto session = issue_session(user_id, session_id);
  auto child = session["refresh_token"].get<std::string>();
  // Only the sealed child is stored, so a later reuse of the parent can recover it and no one
  // without the parent can.
  db_.run("UPDATE refresh_tokens SET child_sealed = ? WHERE token_hash = ?", seal_child(refresh_token, child), hash);
  return session;
}

// The child token is kept only sealed with its parent, so nobody without the parent can read it back.
std::string AuthService::seal_child(const std::string& parent, const std::string& child) {
  // The pad is two HMACs of the parent under fixed labels; it depends only on the parent, so
  // live_child can rebuild it.
  auto pad = domain::hmac_sha256(parent, "child-1") + domain::hmac_sha256(parent, "child-2");
  // A child longer than the pad is not sealed; the empty value later makes live_child return
  // nothing, so a quick retry then ends the session.
  if (child.size() > pad.size()) return "";
  std::string sealed = child;
  // XOR with the pad; applying it a second time restores the child.
  for (std::size_t i = 0; i < sealed.size(); ++i) sealed[i] = static_cast<char>(sealed[i] ^ pad[i]);
  return domain::base64url_encode(sealed);
}

std::optional<std::string> AuthService::live_child(const std::string& parent, const std::string& sealed) {
  std::string child;
  // Empty or undecodable sealed values give no child.
  if (sealed.empty() || !domain::base64url_decode(sealed, child)) return std::nullopt;
  auto pad = domain::hmac_sha256(parent, "child-1") + domain::hmac_sha256(parent, "child-2");
  // Same XOR as seal_child, undoing it byte by byte.
  for (std::size_t i = 0; i < child.size() && i < pad.size(); ++i) child[i] = static_cast<char>(child[i] ^ pad[i]);
  // The child counts only while its own row is unrevoked; once it has been rotated too, the
  // parent's grace no longer applies.
  auto s = db_.prepare("SELECT 1 FROM refresh_tokens WHERE token_hash = ? AND revoked = 0");
  s.bind_all(domain::sha256_hex(child));
  if (!s.step()) return std::nullopt;
  return child;
}

Json AuthService::verify_code(const std::string& type, const std::string& raw_email, const std::string& code) {
  auto email = normalize_email(raw_email);
  std::vector<std::string> kinds;
  // email and magiclink accept signup and email codes; signup and recovery accept only their own
  // kind.
  if (type == "signup")
    kinds = {"signup"};
  else if (type == "email" || type == "magiclink")
    kinds = {"signup", "email"};
  else if (type == "recovery")
    kinds = {"recovery"};
  else
    throw AuthError(400, "validation_failed", "Verify requires a verification type");
  if (email.empty() || code.empty())
    throw AuthError(400, "validation_failed", "Verify requires either a token or a token hash");
  auto id = user_id_by_email(email);
  if (!id) throw invalid_otp();
  auto now_ms = domain::epoch_ms(clock_());
  {
    std::lock_guard lock(db_.mutex());
    store::Transaction tx(db_);
    std::optional<std::int64_t> match;
    for (const auto& kind : kinds) {
      // Scans every open, unexpired code of each kind and compares hashes in constant time.
      auto s = db_.prepare(
          "SELECT id, code_hash FROM one_time_tokens WHERE user_id = ? AND kind = ? AND used = 0 AND expires_ms > ? "
          "ORDER BY id DESC");
      s.bind_all(*id, kind, now_ms);
      while (s.step())
        if (domain::constant_time_equal(s.text(1), domain::sha256_hex(*id + ":" + code))) match = s.integer(0);
    }
    if (!match) {
      // Each wrong guess counts against every open code of the account.
      db_.run("UPDATE one_time_tokens SET attempts = attempts + 1 WHERE user_id = ? AND used = 0", *id);
      // With the limit of 5, each code that has reached 5 attempts is marked used, whatever its
      // kind.
      db_.run("UPDATE one_time_tokens SET used = 1 WHERE user_id = ? AND attempts >= ?", *id, kMaxCodeAttempts);
      // Committed before the throw so the counted attempt is kept although the request fails.
      tx.commit();
      throw invalid_otp();
    }
    db_.run("UPDATE one_time_tokens SET used = 1 WHERE id = ?", *match);
    // COALESCE keeps the first confirmation time; a later code does not move it.
    db_.run("UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?) WHERE id = ?",
            domain::iso_utc(clock_()), *id);
    // Whoever asked to recover the account may be locking someone out: their sessions end.
    if (type == "recovery") db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ?", *id);
    tx.commit();
  }
  // Issued after the commit, so a recovery gets a fresh session that the revocation above did not
  // touch.
  return issue_session(*id);
}

Json AuthService::verify_link(const std::string& type, const std::string& token, std::string& redirect_to) {
  std::string user_id;
  {
    std::lock_guard lock(db_.mutex());
    store::Transaction tx(db_);
    auto s = db_.prepare(
        "SELECT id, user_id, kind, redirect_to FROM one_time_tokens WHERE link_hash = ? AND used = 0 AND expires_ms > "
        "?");
    // The link token is found by hash and must be unused and unexpired.
    s.bind_all(domain::sha256_hex(token), domain::epoch_ms(clock_()));
    if (!s.step()) throw invalid_otp();
    auto kind = s.text(2);
    // The kind must match the requested type, except that type email also opens a signup link.
    if (!(kind == type || (type == "email" && kind == "signup"))) throw invalid_otp();
    user_id = s.text(1);
    // Hands the redirect stored with the link back to the caller through the reference.
    redirect_to = s.text(3);
    db_.run("UPDATE one_time_tokens SET used = 1 WHERE id = ?", s.integer(0));
    db_.run("UPDATE users SET email_confirmed_at = COALESCE(email_confirmed_at, ?) WHERE id = ?",
            domain::iso_utc(clock_()), user_id);
    // Recovery through a link ends existing sessions just as a recovery code does.
    if (kind == "recovery") db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ?", user_id);
    tx.commit();
  }
  return issue_session(user_id);
}

void AuthService::resend(const std::string& type, const std::string& raw_email, const std::string& redirect_to) {
  // email_change is accepted but still sends a signup code.
  if (type != "signup" && type != "email_change")
    throw AuthError(400, "validation_failed", "Missing one of these types: signup, email_change, sms, phone_change");
  auto email = normalize_email(raw_email);
  if (!is_valid_email(email))
    throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  check_email_rate(email);
  auto id = user_id_by_email(email);
  if (!id) return;  // no hint whether the address has an account
  // Confirmed addresses also return quietly without a message.
  if (!user_json(*id)["email_confirmed_at"].is_null()) return;
  send_one_time(*id, email, "signup", redirect_to);
}

void AuthService::recover(const std::string& raw_email, const std::string& redirect_to) {
  auto email = normalize_email(raw_email);
  if (!is_valid_email(email))
    throw AuthError(400, "validation_failed", "Unable to validate email address: invalid format");
  check_email_rate(email);
  auto id = user_id_by_email(email);
  if (!id) return;
  // Recovery is sent to unconfirmed accounts as well, and using it confirms the address.
  send_one_time(*id, email, "recovery", redirect_to);
}

Caller AuthService::authenticate(const std::string& access_token) {
  // Signature and expiry are checked against the current second.
  auto claims = verify_jwt(access_token, settings_.jwt_secret, domain::epoch_ms(clock_()) / 1000);
  if (!claims) throw AuthError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, " + claims.error());
  // Missing claims become empty strings, which then match no session row.
  Caller c{claims->value("sub", ""), claims->value("email", ""), claims->value("session_id", "")};
  auto reader = db_.read();
  // A valid signature is not enough: the session must still exist, belong to the token's subject
  // and be unrevoked.
  auto s = reader.prepare("SELECT 1 FROM sessions WHERE id = ? AND user_id = ? AND revoked = 0");
  s.bind_all(c.session_id, c.user_id);
  if (!s.step()) throw AuthError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
  return c;
}

// Only AuthError becomes an empty result; other exceptions still propagate.
std::optional<Caller> AuthService::try_authenticate(const std::string& access_token) {
  try {
    return authenticate(access_token);
  } catch (const AuthError&) {
    return std::nullopt;
  }
}

Json AuthService::get_user(const Caller& caller) {
  return user_json(caller.user_id);
}

Json AuthService::update_user(const Caller& caller, const Json& attrs) {
  // The address may be sent unchanged, compared after normalizing against the token's address, but
  // a different one is refused.
  if (attrs.contains("email") && attrs["email"].is_string() &&
      normalize_email(attrs["email"].get<std::string>()) != caller.email)
    throw AuthError(422, "email_change_not_supported", "Changing the e-mail address is not supported");
  auto now = domain::iso_utc(clock_());
  if (attrs.contains("password") && attrs["password"].is_string()) {
    auto password = attrs["password"].get<std::string>();
    if (password.size() < 6) throw AuthError(422, "weak_password", "Password should be at least 6 characters.");
    std::string old_hash;
    {
      std::lock_guard lock(db_.mutex());
      auto s = db_.prepare("SELECT password_hash FROM users WHERE id = ?");
      s.bind_all(caller.user_id);
      if (!s.step()) throw AuthError(404, "user_not_found", "User not found");
      old_hash = s.text(0);
    }
    // Reusing the current password is refused.
    if (verify_password(old_hash, password))
      throw AuthError(422, "same_password", "New password should be different from the old password.");
    auto hash = hash_password(password, settings_.hash_cost);
    std::lock_guard lock(db_.mutex());
    // The new hash and the revocation of other sessions happen under one lock; the caller's own
    // session stays valid.
    db_.run("UPDATE users SET password_hash = ?, updated_at = ? WHERE id = ?", hash, now, caller.user_id);
    // A new password ends every other session of the account.
    db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id <> ?", caller.user_id, caller.session_id);
  }
  // A request with both password and data can change the password and then fail on oversized
  // metadata.
  if (attrs.contains("data") && attrs["data"].is_object()) {
    // The lock spans read, merge and write so concurrent updates cannot drop each other's keys.
    std::lock_guard lock(db_.mutex());
    auto meta = user_json(caller.user_id)["user_metadata"];
    // Top-level keys in data replace the stored ones; others stay.
    meta.update(attrs["data"]);
    // Checked after merging, so the 4096-byte limit covers the accumulated metadata.
    check_metadata_size(meta);
    db_.run("UPDATE users SET user_metadata = ?, updated_at = ? WHERE id = ?", meta.dump(), now, caller.user_id);
  }
  return user_json(caller.user_id);
}

void AuthService::logout(const Caller& caller, const std::string& scope) {
  std::lock_guard lock(db_.mutex());
  // local ends this session, others every other session of the user, and any other scope value all
  // of them; the route passes only global, local or others.
  if (scope == "local")
    db_.run("UPDATE sessions SET revoked = 1 WHERE id = ?", caller.session_id);
  else if (scope == "others")
    db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ? AND id <> ?", caller.user_id, caller.session_id);
  else
    db_.run("UPDATE sessions SET revoked = 1 WHERE user_id = ?", caller.user_id);
}

}  // namespace kuvari::local_platform::auth
