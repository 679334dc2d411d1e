// The sign-in service's HTTP interface under /auth/v1, in the shapes its official client expects.
#include <fmt/format.h>

#include "local-platform/auth/auth_service.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

namespace {

using auth::AuthError;

// An empty body counts as {}; anything that does not parse to a JSON object, arrays included, is a
// 400 bad_json.
Json body_of(const httplib::Request& req) {
  if (req.body.empty()) return Json::object();
  auto j = Json::parse(req.body, nullptr, false);
  if (!j.is_object()) throw AuthError(400, "bad_json", "Could not parse request body as JSON");
  return j;
}

// Missing keys and non-string values both read as "", so the account methods see an empty field
// rather than a type error.
std::string str(const Json& o, const char* key) {
  return o.contains(key) && o[key].is_string() ? o[key].get<std::string>() : std::string();
}

// Accepts only the prefixes "Bearer " and "bearer " and returns what follows those seven
// characters; a missing header reads as the empty string and fails the same check with 401.
std::string bearer(const httplib::Request& req) {
  auto h = req.get_header_value("Authorization");
  if (h.rfind("Bearer ", 0) != 0 && h.rfind("bearer ", 0) != 0)
    throw AuthError(401, "no_authorization", "This endpoint requires a valid Bearer token");
  return h.substr(7);
}

// Only the app's own pages may receive a session in a link.
std::string safe_redirect(Platform& p, const std::string& requested) {
  auto fallback = p.base_url() + "/";
  if (requested.empty()) return fallback;
  // Without a scheme separator the value is not trusted and the base page is used instead.
  auto scheme_end = requested.find("://");
  if (scheme_end == std::string::npos) return fallback;
  auto path_start = requested.find('/', scheme_end + 3);
  auto origin = requested.substr(0, path_start);
  std::vector<std::string> allowed = http::default_origins();
  allowed.push_back(p.base_url());
  allowed.push_back(fmt::format("http://localhost:{}", p.base_url().substr(p.base_url().rfind(':') + 1)));
  for (const auto& o : p.config().extra_origins) allowed.push_back(o);
  // Exact string match only; a different port, scheme or letter case falls back to the base page.
  for (const auto& o : allowed)
    if (origin == o) return requested;
  return fallback;
}

// Builds the fragment the client reads after a link: tokens are query-encoded, the numbers are
// written as they are, and type echoes the verification type.
std::string fragment_of(const Json& session, const std::string& type) {
  using httplib::detail::encode_query_param;
  return fmt::format("access_token={}&expires_at={}&expires_in={}&refresh_token={}&token_type=bearer&type={}",
                     encode_query_param(session["access_token"].get<std::string>()),
                     session["expires_at"].get<std::int64_t>(), session["expires_in"].get<int>(),
                     encode_query_param(session["refresh_token"].get<std::string>()), type);
}

}  // namespace

void register_auth_routes(Platform& p) {
  p.get("/auth/v1/health", [](const httplib::Request&, httplib::Response& res) {
    Platform::reply(res, {{"name", "kuvari-local-platform"}, {"description", "Local sign-in service"}});
  });
  p.get("/auth/v1/settings", [](const httplib::Request&, httplib::Response& res) {
    Platform::reply(
        res,
        {{"external", {{"email", true}, {"phone", false}}}, {"disable_signup", false}, {"mailer_autoconfirm", false}});
  });

  // grant_type comes from the query string, while the credentials come from the JSON body.
  p.post("/auth/v1/token", [&p](const httplib::Request& req, httplib::Response& res) {
    auto grant = req.get_param_value("grant_type");
    auto body = body_of(req);
    if (grant == "password") {
      // An empty email is refused here with the hosted wording instead of reaching the credential
      // check.
      if (str(body, "email").empty()) throw AuthError(400, "validation_failed", "missing email or phone");
      Platform::reply(res, p.auth().password_grant(str(body, "email"), str(body, "password")));
    } else if (grant == "refresh_token") {
      Platform::reply(res, p.auth().refresh_grant(str(body, "refresh_token")));
    } else {
      throw AuthError(400, "unsupported_grant_type", "unsupported_grant_type");
    }
  });

  p.post("/auth/v1/signup", [&p](const httplib::Request& req, httplib::Response& res) {
    auto body = body_of(req);
    // Any phone key, even with a null value, refuses the request.
    if (body.contains("phone")) throw AuthError(400, "phone_provider_disabled", "Phone signups are disabled");
    // data that is missing or not an object becomes {}.
    auto data = body.contains("data") && body["data"].is_object() ? body["data"] : Json::object();
    Platform::reply(res, p.auth().sign_up(str(body, "email"), str(body, "password"), data,
                                          safe_redirect(p, req.get_param_value("redirect_to"))));
  });

  p.post("/auth/v1/verify", [&p](const httplib::Request& req, httplib::Response& res) {
    auto body = body_of(req);
    // A token_hash takes precedence over email and token; the redirect stored with the link is
    // read but not used in this JSON reply.
    if (!str(body, "token_hash").empty()) {
      std::string redirect;
      Platform::reply(res, p.auth().verify_link(str(body, "type"), str(body, "token_hash"), redirect));
      return;
    }
    Platform::reply(res, p.auth().verify_code(str(body, "type"), str(body, "email"), str(body, "token")));
  });

  // The link in a message: opens the page with the session in the address fragment.
  p.get("/auth/v1/verify", [&p](const httplib::Request& req, httplib::Response& res) {
    auto type = req.get_param_value("type");
    // Made safe before verifying because the error case redirects here too.
    std::string redirect = safe_redirect(p, req.get_param_value("redirect_to"));
    try {
      std::string stored;
      auto session = p.auth().verify_link(type, req.get_param_value("token"), stored);
      // A redirect saved with the code wins over the one in this request.
      if (!stored.empty()) redirect = stored;
      res.set_redirect(redirect + "#" + fragment_of(session, type), 303);
    } catch (const AuthError& e) {
      // Every AuthError, whatever its cause, becomes the same expired-link fragment, so the page
      // shows one message; other exceptions are not caught here.
      res.set_redirect(redirect + "#error=access_denied&error_code=otp_expired&error_description=" +
                           httplib::detail::encode_query_param("Email link is invalid or has expired"),
                       303);
    }
  });

  p.post("/auth/v1/resend", [&p](const httplib::Request& req, httplib::Response& res) {
    auto body = body_of(req);
    // Replies {} even when no message is sent, leaving no hint whether the address exists.
    p.auth().resend(str(body, "type"), str(body, "email"), safe_redirect(p, req.get_param_value("redirect_to")));
    Platform::reply(res, Json::object());
  });

  p.post("/auth/v1/recover", [&p](const httplib::Request& req, httplib::Response& res) {
    auto body = body_of(req);
    p.auth().recover(str(body, "email"), safe_redirect(p, req.get_param_value("redirect_to")));
    Platform::reply(res, Json::object());
  });

  p.get("/auth/v1/user", [&p](const httplib::Request& req, httplib::Response& res) {
    // The token must belong to a live session before the record is read.
    Platform::reply(res, p.auth().get_user(p.auth().authenticate(bearer(req))));
  });

  p.put("/auth/v1/user", [&p](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.auth().authenticate(bearer(req));
    Platform::reply(res, p.auth().update_user(caller, body_of(req)));
  });

  p.post("/auth/v1/logout", [&p](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.auth().authenticate(bearer(req));
    // Without a scope parameter every session of the user ends.
    auto scope = req.has_param("scope") ? req.get_param_value("scope") : "global";
    if (scope != "global" && scope != "local" && scope != "others")
      throw AuthError(400, "validation_failed", "Unsupported logout scope");
    p.auth().logout(caller, scope);
    // Success answers with no body.
    res.status = 204;
  });
}

}  // namespace kuvari::local_platform::routes
