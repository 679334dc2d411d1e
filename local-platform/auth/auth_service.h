#pragma once
// The sign-in service: accounts, sessions with rotating refresh tokens, one-time e-mail codes and links.
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

#include "base/result.h"
#include "local-platform/auth/outbox.h"
#include "local-platform/auth/passwords.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::auth {

inline constexpr const char* kInvalidCredentials = "Invalid login credentials";

// Answered in the hosted service's error shape.
struct AuthError : std::runtime_error {
  int status;
  std::string code;
  int retry_after = 0;  // seconds, sent as Retry-After when set
  AuthError(int s, std::string c, const std::string& msg, int retry = 0)
      : std::runtime_error(msg), status(s), code(std::move(c)), retry_after(retry) {}
};

struct AuthSettings {
  std::string jwt_secret;
  std::string issuer;  // base URL of the service
  int token_ttl_seconds = 3600;
  int otp_ttl_seconds = 3600;
  int email_min_interval_seconds = 60;
  HashCost hash_cost = HashCost::interactive;
};

struct Caller {
  std::string user_id, email, session_id;
};

class AuthService {
 public:
  // link_base builds the address of a one-time link: (kind, token, redirect) → URL.
  using LinkBuilder = std::function<std::string(const std::string&, const std::string&, const std::string&)>;
  AuthService(store::Db& db, Outbox& outbox, domain::Clock clock, AuthSettings settings, LinkBuilder links);

  Json sign_up(const std::string& email, const std::string& password, const Json& metadata,
               const std::string& redirect_to);
  Json password_grant(const std::string& email, const std::string& password);
  Json refresh_grant(const std::string& refresh_token);
  Json verify_code(const std::string& type, const std::string& email, const std::string& code);
  // One-time link: returns the session.
  Json verify_link(const std::string& type, const std::string& token, std::string& redirect_to);
  void resend(const std::string& type, const std::string& email, const std::string& redirect_to);
  void recover(const std::string& email, const std::string& redirect_to);
  Json get_user(const Caller& caller);
  Json update_user(const Caller& caller, const Json& attributes);
  void logout(const Caller& caller, const std::string& scope);

  // Checks an access token (signature, expiry, live session); throws AuthError.
  Caller authenticate(const std::string& access_token);
  // For the backend: the same check, as a value.
  std::optional<Caller> try_authenticate(const std::string& access_token);

  // Creates a confirmed account directly (demo data).
  std::string create_confirmed_user(const std::string& email, const std::string& password, const Json& metadata);

 private:
  Json user_json(const std::string& user_id);
  Json issue_session(const std::string& user_id, const std::optional<std::string>& session_id = std::nullopt,
                     const std::optional<std::string>& current_refresh = std::nullopt);
  static std::string seal_child(const std::string& parent, const std::string& child);
  std::optional<std::string> live_child(const std::string& parent, const std::string& sealed);
  void send_one_time(const std::string& user_id, const std::string& email, const std::string& kind,
                     const std::string& redirect_to);
  void check_email_rate(const std::string& email);
  static void check_metadata_size(const Json& metadata);
  std::optional<std::string> user_id_by_email(const std::string& email);

  store::Db& db_;
  Outbox& outbox_;
  domain::Clock clock_;
  AuthSettings settings_;
  LinkBuilder links_;
  std::string dummy_hash_;
};

std::string normalize_email(const std::string& email);
bool is_valid_email(const std::string& email);

}  // namespace kuvari::local_platform::auth
