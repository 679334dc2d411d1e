/*
 * Connects the connection front, the HTTP router and the platform's route handlers. The
 * constructor sets up the router, gives the front two callbacks (routing through router_ and
 * building refusals through refusal()), and installs the pre-routing, error and log hooks. bind
 * must come before run: it fixes the port that base_url_, the CORS origins and the Host policy
 * depend on. Each route goes through wrap, which turns exceptions into JSON answers: auth paths
 * get code, error_code and msg, and other paths get a single error field.
 */
#include "local-platform/http/server.h"

#include <fmt/format.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>

#include "base/json_depth.h"
#include "local-platform/auth/auth_error.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/log_text.h"
#include "local-platform/store/errors.h"
#include "local-platform/store/order_store.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::http {

namespace {

// rfind from position 0 can only match at the start, so this is a prefix test.
bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Paths outside these prefixes are treated as UI pages by the catch-all route in serve_ui.
bool is_api_path(const std::string& path) {
  return starts_with(path, "/v1/") || starts_with(path, "/auth/") || starts_with(path, "/__dev/") ||
         starts_with(path, "/media/") || starts_with(path, "/storage/") || starts_with(path, "/api/cep/") ||
         starts_with(path, "/ws/");
}

// The same code is written under both code and error_code.
void auth_error_body(httplib::Response& res, int status, const std::string& code, const std::string& msg) {
  res.status = status;
  Json body = {{"code", code}, {"error_code", code}, {"msg", msg}};
  res.set_content(body.dump(), "application/json");
}

// Statuses not listed, e.g. 409 or 500, fall back to kInternal.
std::string default_message(int status) {
  switch (status) {
    case 400:
      return "Requisição inválida.";
    case 401:
      return kUnauthorized;
    case 403:
      return "Acesso negado.";
    case 404:
      return "Recurso não encontrado.";
    case 405:
      return "Método não permitido.";
    case 413:
      return kTooLarge;
    default:
      return kInternal;
  }
}

// Bodies are JSON only when they say so (a cross-site form cannot), and never deeper than a small limit.
void refuse_unsafe_body(const httplib::Request& req) {
  // An empty body passes whatever its Content-Type says.
  if (req.body.empty()) return;
  bool auth = starts_with(req.path, "/auth/");
  // Both branches refuse with 415; auth paths throw AuthError so the answer takes the auth body
  // shape.
  if (!is_json_media_type(req.get_header_value("Content-Type"))) {
    if (auth) throw auth::AuthError(415, "bad_json", "Content-Type must be application/json");
    throw ApiError(415, "Envie o corpo como JSON (Content-Type: application/json).");
  }
  if (json_too_deep(req.body)) {
    if (auth) throw auth::AuthError(400, "bad_json", "Could not parse request body as JSON");
    throw bad_request(kTooDeep);
  }
}

// The one place a store's refusal becomes a status.
int status_of(const store::Refusal& e) {
  // Checked in order; a refusal matching none of these types, e.g. a plain store::Refusal, becomes
  // 400.
  if (dynamic_cast<const store::NotFound*>(&e)) return 404;
  if (dynamic_cast<const store::Conflict*>(&e)) return 409;
  if (dynamic_cast<const store::Forbidden*>(&e)) return 403;
  if (dynamic_cast<const store::OverQuota*>(&e)) return 413;
  return 400;
}

}  // namespace

// The keep-alive timeout is the idle limit cut down to whole seconds by duration_cast, e.g. 1500
// ms gives 1. The front's callbacks capture this, and front_ is declared after router_, so it is
// destroyed first.
Server::Server(ServerSettings settings) : settings_(std::move(settings)), cors_(default_origins()) {
  for (const auto& o : settings_.extra_origins) cors_.add(o);
  router_.set_keep_alive_max_count(10000);
  router_.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(settings_.limits.idle).count());
  router_.set_payload_max_length(settings_.limits.head.max_body_bytes);
  front_ = std::make_unique<Front>(
      settings_.limits, [this](std::string_view request, const Peer& peer) { return router_.answer(request, peer); },
      [this](int status, const std::string& message, int retry_after, const RequestHead* head) {
        return refusal(status, message, retry_after, head);
      });
  install_hooks();
}

Server::~Server() {
  stop();
}

int Server::bind() {
  int port = front_->listen(settings_.host, settings_.port);
  bool v6 = settings_.host.find(':') != std::string::npos;
  base_url_ =
      v6 ? fmt::format("http://[{}]:{}", settings_.host, port) : fmt::format("http://{}:{}", settings_.host, port);
  cors_.add(base_url_);
  hosts_.serve(settings_.host, port);
  // For a numeric loopback host, pages loaded via localhost on the same port are also allowed as
  // origins.
  if (settings_.host == "127.0.0.1" || settings_.host == "::1") cors_.add(fmt::format("http://localhost:{}", port));
  return port;
}

bool Server::run() {
  return front_->run();
}
void Server::stop() {
  front_->stop();
}

// What the front answers by itself, in the shape the caller's side of the server uses.
std::string Server::refusal(int status, const std::string& message, int retry_after, const RequestHead* head) const {
  // Retry-After is sent only for a positive value.
  httplib::Headers headers;
  if (retry_after > 0) headers.emplace("Retry-After", std::to_string(retry_after));
  // head is null when the front refuses before a head was read; such answers get no CORS headers
  // and use the plain error shape.
  if (head && cors_.allows(head->origin)) {
    headers.emplace("Access-Control-Allow-Origin", head->origin);
    headers.emplace("Access-Control-Expose-Headers", kExposedHeaders);
  }
  headers.emplace("Vary", "Origin");
  Json body;
  // Statuses without their own code, e.g. 431 or 400, get "bad_request".
  if (head && starts_with(head->path, "/auth/")) {
    auto code = status == 408   ? "request_timeout"
                : status == 413 ? "request_too_large"
                : status == 503 ? "service_unavailable"
                                : "bad_request";
    body = {{"code", code}, {"error_code", code}, {"msg", message}};
  } else {
    body = {{"error", message}};
  }
  return plain_answer(status, "application/json; charset=utf-8", body.dump(), headers);
}

// quiet drops every line; the mutex keeps lines from handler threads from interleaving.
void Server::log(const std::string& line) {
  if (settings_.quiet) return;
  std::lock_guard lock(log_mutex_);
  std::cerr << log_text(line) << '\n';
}

bool Server::is_local(const httplib::Request& req) const {
  const auto& a = req.remote_addr;
  bool peer = a == "::1" || starts_with(a, "127.") || starts_with(a, "::ffff:127.");
  return peer && hosts_.is_loopback_name(req.get_header_value("Host"));
}

void reply(httplib::Response& res, const Json& body, int status) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Another program holds the database: the caller may retry shortly, nothing was written.
void Server::busy(const httplib::Request& req, httplib::Response& res, const std::string& detail) {
  // The caller is told to retry after kRetryAfterSeconds, which is 2.
  log(fmt::format("[ocupado] {} {}: {}", req.method, req.path, detail));
  res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
  if (starts_with(req.path, "/auth/"))
    auth_error_body(res, 503, "service_unavailable", "Service temporarily unavailable, try again shortly");
  else
    reply(res, {{"error", kBusy}}, 503);
}

// The catch-all for std::exception comes after the specific types, so each of them keeps its own
// status and body.
Server::Handler Server::wrap(Handler h) {
  return [this, h = std::move(h)](const httplib::Request& req, httplib::Response& res) {
    // Any request that may write invalidates cached answers, whatever its outcome.
    struct ChangeNote {
      bool writes;
      ~ChangeNote() {
        if (writes) store::note_data_changed();
      }
    } note{req.method != "GET"};
    try {
      // Deep JSON is refused before any handler copies or prints it; image uploads are not JSON.
      if (!starts_with(req.path, "/storage/")) refuse_unsafe_body(req);
      h(req, res);
    } catch (const ApiError& e) {
      reply(res, {{"error", e.what()}}, e.status);
    } catch (const store::Refusal& e) {
      reply(res, {{"error", e.what()}}, status_of(e));
    } catch (const store::Busy& e) {
      busy(req, res, e.what());
    } catch (const store::DiskFull& e) {
      // Even a sign-in writes (its session): the owner is told what to do about it.
      log(fmt::format("[disco cheio] {} {}: {}", req.method, req.path, e.what()));
      if (starts_with(req.path, "/auth/"))
        auth_error_body(res, 507, "disk_full", kDiskFull);
      else
        reply(res, {{"error", kDiskFull}}, 507);
    } catch (const auth::AuthError& e) {
      if (e.retry_after > 0) res.set_header("Retry-After", std::to_string(e.retry_after));
      auth_error_body(res, e.status, e.code, e.what());
    } catch (const std::exception& e) {
      // The full detail goes only to the log; the answer carries generic text.
      log(fmt::format("[erro] {} {}: {}", req.method, req.path, e.what()));
      if (starts_with(req.path, "/auth/"))
        auth_error_body(res, 500, "unexpected_failure", "Unexpected failure");
      else
        reply(res, {{"error", kInternal}}, 500);
    }
  };
}

// Every registration goes through wrap, so no route handler runs without the body checks and error
// mapping.
void Server::get(const std::string& p, Handler h) {
  router_.Get(p, wrap(std::move(h)));
}
void Server::post(const std::string& p, Handler h) {
  router_.Post(p, wrap(std::move(h)));
}
void Server::put(const std::string& p, Handler h) {
  router_.Put(p, wrap(std::move(h)));
}
void Server::del(const std::string& p, Handler h) {
  router_.Delete(p, wrap(std::move(h)));
}

void Server::install_hooks() {
  // Host is checked first, so a request with an unknown host gets 421 without correlation or CORS
  // headers.
  router_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    // Static, so the pattern is compiled once and shared by all requests.
    static const std::regex safe_id("^[A-Za-z0-9_.-]{1,64}$");
    if (!hosts_.allows(req.get_header_value("Host"))) {
      reply(res, {{"error", "Endereço de servidor não reconhecido."}}, 421);
      return httplib::Server::HandlerResponse::Handled;
    }
    auto cid = req.get_header_value("X-Correlation-ID");
    // A client's correlation ID is echoed only if it is 1 to 64 characters from [A-Za-z0-9_.-];
    // otherwise a random token is used.
    res.set_header("X-Correlation-ID", std::regex_match(cid, safe_id) ? cid : domain::random_token(12));
    auto origin = req.get_header_value("Origin");
    bool allowed = cors_.allows(origin);
    if (allowed) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Access-Control-Expose-Headers", kExposedHeaders);
    }
    res.set_header("Vary", "Origin");
    // Preflight requests always end here with 204, before the key check or routing; only allowed
    // origins get the Allow-* headers.
    if (req.method == "OPTIONS") {
      if (allowed) {
        res.set_header("Access-Control-Allow-Methods", kAllowedMethods);
        res.set_header("Access-Control-Allow-Headers", kAllowedHeaders);
        res.set_header("Access-Control-Max-Age", "600");
      }
      res.status = 204;
      return httplib::Server::HandlerResponse::Handled;
    }
    if (starts_with(req.path, "/auth/v1/")) {
      res.set_header("X-Supabase-Api-Version", "2024-01-01");
      // The verify and health GET links work without an apikey; every other /auth/v1/ request
      // needs it.
      bool link = req.method == "GET" && (req.path == "/auth/v1/verify" || req.path == "/auth/v1/health");
      auto key = req.get_header_value("apikey");
      if (!link && !domain::constant_time_equal(key, settings_.anon_key)) {
        res.status = 401;
        // An empty key and a wrong key get different messages, both with status 401.
        Json body = {{"message", key.empty() ? "No API key found in request" : "Invalid API key"},
                     {"hint", "Double check your publishable API key."}};
        res.set_content(body.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // Needs a loopback peer that also names a loopback host; see is_local.
    if (starts_with(req.path, "/__dev/") && !is_local(req)) {
      reply(res, {{"error", "Disponível apenas a partir desta máquina."}}, 403);
      return httplib::Server::HandlerResponse::Handled;
    }
    // Unhandled lets the router go on to match a route.
    return httplib::Server::HandlerResponse::Unhandled;
  });
  router_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        // A body that is already set, e.g. one written by wrap, is left as it is; only empty error
        // answers are filled in.
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (starts_with(req.path, "/auth/")) {
          // e.g. 413 on an auth path gives code "request_failed" with msg "Request body too
          // large".
          auth_error_body(res, res.status, res.status == 404 ? "not_found" : "request_failed",
                          res.status == 413   ? "Request body too large"
                          : res.status == 404 ? "Not found"
                                              : "Request failed");
        } else {
          reply(res, {{"error", default_message(res.status)}}, res.status);
        }
        return httplib::Server::HandlerResponse::Handled;
      }));
  router_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    // GET requests are logged only when they fail (status 400 or higher); every other method is
    // always logged.
    if (req.method != "GET" || res.status >= 400) log(fmt::format("[http] {} {} {}", req.method, req.path, res.status));
  });
}

void Server::serve_ui() {
  if (settings_.ui_dir) {
    // Files under ui_dir are served directly; the mappings add content types for extensions the
    // library may not know.
    router_.set_mount_point("/", settings_.ui_dir->string());
    router_.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    router_.set_file_extension_and_mimetype_mapping("woff2", "font/woff2");
    router_.set_file_extension_and_mimetype_mapping("webp", "image/webp");
  }
  // Unknown non-API paths load the single-page UI, which routes on its own.
  get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    // Unknown API paths get a 404 in JSON rather than the UI page.
    if (!settings_.ui_dir || is_api_path(req.path)) throw ApiError(404, "Recurso não encontrado.");
    // index.html is read from disk on each request, so a rebuilt UI is picked up without a
    // restart.
    std::ifstream in(*settings_.ui_dir / "index.html", std::ios::binary);
    if (!in) throw ApiError(404, "Interface não encontrada.");
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_content(html, "text/html; charset=utf-8");
  });
}

}  // namespace kuvari::local_platform::http
