/*
 * Issues and checks sign-in sessions. issue writes the session and refresh-token records through
 * the store and returns a signed access token, its expiry and the user record. refresh_grant
 * trades a refresh token for a new one under the store's lock: it marks the old token rotated and
 * keeps its successor sealed with it, so a quick repeat can get the same successor back.
 * authenticate turns an access token into a Caller only while its session row is still live, so
 * logout takes effect before tokens expire.
 */
#include "local-platform/auth/sessions.h"

#include "local-platform/auth/jwt.h"
#include "local-platform/auth/user_record.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {

namespace {

// A rotated refresh token used again this soon is the same client retrying, not a stolen copy.
constexpr std::int64_t kRefreshReuseGraceMs = 10 * 1000;
// Refreshing keeps a session alive for at most this long after sign-in.
constexpr std::int64_t kSessionLifetimeMs = 30LL * 24 * 3600 * 1000;

}  // namespace

Json Sessions::issue(const std::string& user_id, const std::optional<std::string>& session_id,
                     const std::optional<std::string>& current_refresh) {
  auto now = clock_();
  auto now_s = domain::epoch_ms(now) / 1000;
  std::string sid = session_id.value_or(domain::new_uuid());
  std::string refresh = current_refresh.value_or(domain::random_token(32));
  // The first two arguments are filled only for what this call drew itself: the new session id,
  // and the hash of a newly drawn refresh token. The raw token is never passed to the store, only
  // its SHA-256 hex.
  store_.open_session(session_id ? std::nullopt : std::optional(sid),
                      current_refresh ? std::nullopt : std::optional(domain::sha256_hex(refresh)), sid, user_id,
                      domain::iso_utc(now), domain::epoch_ms(now));
  Json user = user_record(store_, user_id);
  // Times are whole seconds: with now_s 1,000,000 and the default TTL of 3600, exp is 1,003,600.
  // That value goes out both as the exp claim and as expires_at, while expires_in carries the TTL
  // itself.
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

Json Sessions::refresh_grant(const std::string& refresh_token) {
  if (refresh_token.empty()) throw AuthError(400, "validation_failed", "Refresh token is missing");
  auto hash = domain::sha256_hex(refresh_token);
  auto now_ms = domain::epoch_ms(clock_());
  // One rotation at a time, so two refreshes with the same token see each other.
  auto lock = store_.hold();
  // The row is read only after the lock is taken, so a concurrent refresh with the same token sees
  // the rotation mark written by the first.
  auto row = store_.refresh_token(hash);
  if (!row) throw AuthError(400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found");
  // A session ends 30 days after creation however often it is refreshed: 30 × 24 × 3600 × 1000 =
  // 2,592,000,000 ms. A row without a creation time is not aged out.
  if (row->session_revoked || (row->session_created_ms && now_ms - *row->session_created_ms > kSessionLifetimeMs))
    throw AuthError(400, "session_not_found", "Session from session_id claim in JWT does not exist");
  // A revoked token is one already rotated. With rotated_ms 5,000 and now 14,000, the 9,000 ms gap
  // is inside the 10,000 ms grace and the sealed child is tried. At 15,001 the whole session is
  // revoked instead.
  if (row->token_revoked) {
    // The same client may refresh twice (a retry, two tabs): shortly after a rotation it gets the current child.
    if (row->rotated_ms && row->child_sealed && now_ms - *row->rotated_ms <= kRefreshReuseGraceMs)
      if (auto child = live_child(refresh_token, *row->child_sealed))
        return issue(row->user_id, row->session_id, child);
    // Otherwise someone else may hold a copy, so the whole session ends.
    store_.revoke_session(row->session_id);
    throw AuthError(400, "refresh_token_already_used", "Invalid Refresh Token: Already Used");
  }
  // The presented token is marked used before issuing, so a second caller holding it takes the
  // branch above.
  store_.rotate_refresh_token(hash, now_ms);
  // No current_refresh is passed, so issue draws a fresh refresh token and stores its hash; the
  // token is read back from the response to be sealed.
  auto session = issue(row->user_id, row->session_id);
  auto child = session["refresh_token"].get<std::string>();
  store_.seal_child(hash, seal_child(refresh_token, child));
  return session;
}

// The child token is kept only sealed with its parent, so nobody without the parent can read it back.
std::string Sessions::seal_child(const std::string& parent, const std::string& child) {
  // The pad is two HMAC-SHA256 values keyed by the parent and joined. A child longer than the pad
  // yields an empty seal, which live_child treats as no child.
  auto pad = domain::hmac_sha256(parent, "child-1") + domain::hmac_sha256(parent, "child-2");
  if (child.size() > pad.size()) return "";
  std::string sealed = child;
  // XOR with the pad is its own inverse, so live_child undoes it with the same pad derived from
  // the parent.
  for (std::size_t i = 0; i < sealed.size(); ++i) sealed[i] = static_cast<char>(sealed[i] ^ pad[i]);
  return domain::base64url_encode(sealed);
}

std::optional<std::string> Sessions::live_child(const std::string& parent, const std::string& sealed) {
  std::string child;
  // An empty or undecodable seal gives no child, and refresh_grant then revokes the session.
  if (sealed.empty() || !domain::base64url_decode(sealed, child)) return std::nullopt;
  auto pad = domain::hmac_sha256(parent, "child-1") + domain::hmac_sha256(parent, "child-2");
  for (std::size_t i = 0; i < child.size() && i < pad.size(); ++i) child[i] = static_cast<char>(child[i] ^ pad[i]);
  // The child is handed back only while its hash is still a live refresh token; if the child has
  // itself been rotated, the repeat counts as reuse.
  if (!store_.refresh_token_live(domain::sha256_hex(child))) return std::nullopt;
  return child;
}

Caller Sessions::authenticate(const std::string& access_token) {
  // Expiry is judged against the injected clock in whole seconds.
  auto claims = verify_jwt(access_token, settings_.jwt_secret, domain::epoch_ms(clock_()) / 1000);
  if (!claims) throw AuthError(403, "bad_jwt", "invalid JWT: unable to parse or verify signature, " + claims.error());
  // Missing claims become empty strings rather than errors; the session check below decides.
  Caller c{claims->value("sub", ""), claims->value("email", ""), claims->value("session_id", "")};
  // A valid signature is not enough: the session must still be live for that user, so an unexpired
  // token from a logged-out session gets 403.
  if (!store_.session_live(c.session_id, c.user_id))
    throw AuthError(403, "session_not_found", "Session from session_id claim in JWT does not exist");
  return c;
}

std::optional<Caller> Sessions::try_authenticate(const std::string& access_token) {
  try {
    return authenticate(access_token);
  } catch (const AuthError&) {
    // Only AuthError becomes nullopt; any other exception still propagates.
    return std::nullopt;
  }
}

void Sessions::logout(const Caller& caller, const std::string& scope) {
  // Any scope other than local or others, including global or an empty string, revokes every
  // session of the user.
  if (scope == "local")
    store_.revoke_session(caller.session_id);
  else if (scope == "others")
    store_.revoke_other_sessions(caller.user_id, caller.session_id);
  else
    store_.revoke_sessions(caller.user_id);
}

}  // namespace kuvari::local_platform::auth
