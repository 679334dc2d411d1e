#pragma once
// Sessions: access tokens (HS256) over rotating refresh tokens, checked against the stored session.
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/auth/auth_error.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/auth_store.h"

namespace kuvari::local_platform::auth {

struct SessionSettings {
  std::string jwt_secret;
  std::string issuer;
  int token_ttl_seconds = 3600;
};

// Who is calling.
struct Caller {
  std::string user_id, email, session_id;
};

class Sessions {
 public:
  Sessions(store::AuthStore& store, domain::Clock clock, SessionSettings settings)
      : store_(store), clock_(std::move(clock)), settings_(std::move(settings)) {}

  // Signs the user in: a new session, or (for a refresh) the given one with its current refresh token.
  Json issue(const std::string& user_id, const std::optional<std::string>& session_id = std::nullopt,
             const std::optional<std::string>& current_refresh = std::nullopt);
  Json refresh_grant(const std::string& refresh_token);

  // Checks an access token (signature, expiry, live session); throws AuthError.
  Caller authenticate(const std::string& access_token);
  // For the backend: the same check, as a value.
  std::optional<Caller> try_authenticate(const std::string& access_token);
  // scope: "local" (this session), "others", or "global".
  void logout(const Caller& caller, const std::string& scope);

 private:
  static std::string seal_child(const std::string& parent, const std::string& child);
  std::optional<std::string> live_child(const std::string& parent, const std::string& sealed);

  store::AuthStore& store_;
  domain::Clock clock_;
  SessionSettings settings_;
};

}  // namespace kuvari::local_platform::auth
