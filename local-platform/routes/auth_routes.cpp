// The sign-in service's HTTP interface under /auth/v1, in the shapes its official client expects.
#include <fmt/format.h>

#include <memory>

#include "base/json_depth.h"
#include "local-platform/auth/accounts.h"
#include "local-platform/auth/guess_delay.h"
#include "local-platform/auth/rate_limits.h"
#include "local-platform/auth/sessions.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

namespace {

using auth::AuthError;

// Sign-in bodies are a few hundred bytes; anything much larger is refused before it is parsed.
constexpr std::size_t kMaxAuthBody = 64 * 1024;
// The longest address a mail system delivers to.
constexpr std::size_t kMaxEmailBytes = 254;
// Sign-ins by password per second, all callers together: about what two argon2 slots get through.
constexpr int kPasswordGrantsPerSecond = 10;

Json body_of(const httplib::Request& req) {
  if (req.body.size() > kMaxAuthBody) throw AuthError(413, "request_too_large", "Request body too large");
  if (req.body.empty()) return Json::object();
  if (json_too_deep(req.body)) throw AuthError(400, "bad_json", "Could not parse request body as JSON");
  auto j = Json::parse(req.body, nullptr, false);
  if (!j.is_object()) throw AuthError(400, "bad_json", "Could not parse request body as JSON");
  return j;
}

std::string str(const Json& o, const char* key) {
  return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

std::string bearer(const httplib::Request& req) {
  auto h = req.get_header_value("Authorization");
  if (h.rfind("Bearer ", 0) != 0 && h.rfind("bearer ", 0) != 0)
    throw AuthError(401, "no_authorization", "This endpoint requires a valid Bearer token");
  return h.substr(7);
}

// Only the app's own pages may receive a session in a link.
std::string safe_redirect(Context& p, const std::string& requested) {
  auto fallback = p.base_url() + "/";
  if (requested.empty()) return fallback;
  // Control characters would break the Location header and the link in the message.
  for (unsigned char c : requested)
    if (c < 0x20 || c == 0x7f) return fallback;
  auto scheme_end = requested.find("://");
  if (scheme_end == std::string::npos) return fallback;
  auto path_start = requested.find('/', scheme_end + 3);
  auto origin = requested.substr(0, path_start);
  std::vector<std::string> allowed = http::default_origins();
  allowed.push_back(p.base_url());
  allowed.push_back(fmt::format("http://localhost:{}", p.base_url().substr(p.base_url().rfind(':') + 1)));
  for (const auto& o : p.server().settings().extra_origins) allowed.push_back(o);
  for (const auto& o : allowed)
    if (origin == o) return requested;
  return fallback;
}

// Header values go out byte for byte: an address with accents or spaces must be percent-encoded to be one.
std::string location_of(const std::string& url) {
  std::string out;
  for (unsigned char c : url) {
    if (c >= 0x80 || c == ' ')
      out += fmt::format("%{:02X}", c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

std::string fragment_of(const Json& session, const std::string& type) {
  using httplib::detail::encode_query_param;
  return fmt::format("access_token={}&expires_at={}&expires_in={}&refresh_token={}&token_type=bearer&type={}",
                     encode_query_param(session["access_token"].get<std::string>()),
                     session["expires_at"].get<std::int64_t>(), session["expires_in"].get<int>(),
                     encode_query_param(session["refresh_token"].get<std::string>()), type);
}

}  // namespace

void register_auth_routes(Context& p) {
  // Guessing limits: requests that send mail or test a secret, per caller address (all local callers as one);
  // password grants overall, so argon2 never has more work than it can do; failed sign-ins per account and
  // address, with a growing delay instead of a lock a local guesser could keep the owner in.
  auto by_address = std::make_shared<auth::RateLimits>(100, 60 * 1000);
  auto all_grants = std::make_shared<auth::RateLimits>(kPasswordGrantsPerSecond, 1000);
  auto delays = std::make_shared<auth::GuessDelay>();
  auto limit = [&p, by_address](const httplib::Request& req) {
    by_address->count(http::guessing_address(req.remote_addr), p.now());
  };
  p.get("/auth/v1/health", [](const httplib::Request&, httplib::Response& res) {
    http::reply(res, {{"name", "kuvari-local-platform"}, {"description", "Local sign-in service"}});
  });
  p.get("/auth/v1/settings", [](const httplib::Request&, httplib::Response& res) {
    http::reply(
        res,
        {{"external", {{"email", true}, {"phone", false}}}, {"disable_signup", false}, {"mailer_autoconfirm", false}});
  });

  p.post("/auth/v1/token", [&p, limit, all_grants, delays](const httplib::Request& req, httplib::Response& res) {
    auto grant = req.get_param_value("grant_type");
    auto body = body_of(req);
    if (grant == "password") {
      limit(req);
      auto email = auth::normalize_email(str(body, "email"));
      if (email.empty()) throw AuthError(400, "validation_failed", "missing email or phone");
      // No account has a longer address: nothing to count, nothing to keep.
      if (email.size() > kMaxEmailBytes) throw AuthError(400, "invalid_credentials", auth::kInvalidCredentials);
      auto address = http::guessing_address(req.remote_addr);
      delays->check(email, address, p.now());
      all_grants->count("password", p.now());
      try {
        http::reply(res, p.accounts().password_grant(email, str(body, "password")));
        delays->succeeded(email, address);
      } catch (const AuthError& e) {
        if (e.code == "invalid_credentials") delays->failed(email, address, p.now());
        throw;
      }
    } else if (grant == "refresh_token") {
      http::reply(res, p.sessions().refresh_grant(str(body, "refresh_token")));
    } else {
      throw AuthError(400, "unsupported_grant_type", "unsupported_grant_type");
    }
  });

  p.post("/auth/v1/signup", [&p, limit](const httplib::Request& req, httplib::Response& res) {
    limit(req);
    auto body = body_of(req);
    if (body.contains("phone")) throw AuthError(400, "phone_provider_disabled", "Phone signups are disabled");
    auto data = body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
    http::reply(res, p.accounts().sign_up(str(body, "email"), str(body, "password"), data,
                                          safe_redirect(p, req.get_param_value("redirect_to"))));
  });

  p.post("/auth/v1/verify", [&p, limit](const httplib::Request& req, httplib::Response& res) {
    limit(req);
    auto body = body_of(req);
    if (!str(body, "token_hash").empty()) {
      std::string redirect;
      http::reply(res, p.accounts().verify_link(str(body, "type"), str(body, "token_hash"), redirect));
      return;
    }
    http::reply(res, p.accounts().verify_code(str(body, "type"), str(body, "email"), str(body, "token")));
  });

  // The link in a message: opens the page with the session in the address fragment.
  p.get("/auth/v1/verify", [&p](const httplib::Request& req, httplib::Response& res) {
    auto type = req.get_param_value("type");
    std::string redirect = safe_redirect(p, req.get_param_value("redirect_to"));
    try {
      std::string stored;
      auto session = p.accounts().verify_link(type, req.get_param_value("token"), stored);
      if (!stored.empty()) redirect = stored;
      res.set_redirect(location_of(redirect) + "#" + fragment_of(session, type), 303);
    } catch (const AuthError& e) {
      res.set_redirect(location_of(redirect) + "#error=access_denied&error_code=otp_expired&error_description=" +
                           httplib::detail::encode_query_param("Email link is invalid or has expired"),
                       303);
    }
  });

  p.post("/auth/v1/resend", [&p, limit](const httplib::Request& req, httplib::Response& res) {
    limit(req);
    auto body = body_of(req);
    p.accounts().resend(str(body, "type"), str(body, "email"), safe_redirect(p, req.get_param_value("redirect_to")));
    http::reply(res, Json::object());
  });

  p.post("/auth/v1/recover", [&p, limit](const httplib::Request& req, httplib::Response& res) {
    limit(req);
    auto body = body_of(req);
    p.accounts().recover(str(body, "email"), safe_redirect(p, req.get_param_value("redirect_to")));
    http::reply(res, Json::object());
  });

  p.get("/auth/v1/user", [&p](const httplib::Request& req, httplib::Response& res) {
    http::reply(res, p.accounts().get_user(p.sessions().authenticate(bearer(req))));
  });

  p.put("/auth/v1/user", [&p](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.sessions().authenticate(bearer(req));
    http::reply(res, p.accounts().update_user(caller, body_of(req)));
  });

  p.post("/auth/v1/logout", [&p](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.sessions().authenticate(bearer(req));
    auto scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
    if (scope != "global" && scope != "local" && scope != "others")
      throw AuthError(400, "validation_failed", "Unsupported logout scope");
    p.sessions().logout(caller, scope);
    res.status = 204;
  });
}

}  // namespace kuvari::local_platform::routes
