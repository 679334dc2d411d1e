#include "local-platform/http/server.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>

#include "base/json_depth.h"
#include "local-platform/auth/tokens.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/log_text.h"
#include "local-platform/routes/routes.h"
#include "local-platform/store/migrations.h"

namespace kuvari::local_platform {

namespace fs = std::filesystem;
using http::ApiError;

namespace {

// The signing secret lives only in the data folder, readable by its owner alone. It appears whole or not at
// all: a start cut short never leaves a truncated secret behind.
std::string load_or_create_secret(const fs::path& path) {
  std::ifstream in(path);
  if (in) {
    std::string secret;
    std::getline(in, secret);
    if (secret.size() < 32) throw std::runtime_error("signing secret unreadable or too short: " + path.string());
    ::chmod(path.c_str(), 0600);
    return secret;
  }
  auto secret = auth::random_token(48);
  std::string tmp = path.string() + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) throw std::runtime_error("could not write " + path.string());
  bool ok = ::fchmod(fd, 0600) == 0 &&
            ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || ::rename(tmp.c_str(), path.c_str()) != 0) {
    ::unlink(tmp.c_str());
    throw std::runtime_error("could not write " + path.string());
  }
  return secret;
}

void make_private_dir(const fs::path& dir) {
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
}

bool starts_with(const std::string& s, const char* prefix) {
  return s.rfind(prefix, 0) == 0;
}

bool is_api_path(const std::string& path) {
  return starts_with(path, "/v1/") || starts_with(path, "/auth/") || starts_with(path, "/__dev/") ||
         starts_with(path, "/media/") || starts_with(path, "/storage/") || starts_with(path, "/api/cep/") ||
         starts_with(path, "/ws/");
}

void auth_error_body(httplib::Response& res, int status, const std::string& code, const std::string& msg) {
  res.status = status;
  Json body = {{"code", code}, {"error_code", code}, {"msg", msg}};
  res.set_content(body.dump(), "application/json");
}

std::string default_message(int status) {
  switch (status) {
    case 400:
      return "Requisição inválida.";
    case 401:
      return http::kUnauthorized;
    case 403:
      return "Acesso negado.";
    case 404:
      return "Recurso não encontrado.";
    case 405:
      return "Método não permitido.";
    case 413:
      return http::kTooLarge;
    default:
      return http::kInternal;
  }
}

// Bodies are JSON only when they say so (a cross-site form cannot), and never deeper than a small limit.
void refuse_unsafe_body(const httplib::Request& req) {
  if (req.body.empty()) return;
  bool auth = starts_with(req.path, "/auth/");
  if (!http::is_json_media_type(req.get_header_value("Content-Type"))) {
    if (auth) throw auth::AuthError(415, "bad_json", "Content-Type must be application/json");
    throw ApiError(415, "Envie o corpo como JSON (Content-Type: application/json).");
  }
  if (json_too_deep(req.body)) {
    if (auth) throw auth::AuthError(400, "bad_json", "Could not parse request body as JSON");
    throw http::bad_request(http::kTooDeep);
  }
}

}  // namespace

DataFolderLock::DataFolderLock(const fs::path& dir) {
  make_private_dir(dir);
  auto path = dir / "platform.lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd_ < 0) throw std::runtime_error("could not open " + path.string());
  if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    char pid[32] = {};
    auto n = ::pread(fd_, pid, sizeof pid - 1, 0);
    ::close(fd_);
    auto holder = n > 0 ? fmt::format(" (processo {})", std::string(pid, static_cast<std::size_t>(n))) : "";
    throw std::runtime_error(fmt::format(
        "a pasta de dados {} já está em uso por outro kuvari-local-platform{}. Encerre-o ou use outra pasta "
        "(--data-dir).",
        dir.string(), holder));
  }
  auto mine = std::to_string(::getpid());
  if (::ftruncate(fd_, 0) == 0 && ::pwrite(fd_, mine.data(), mine.size(), 0) < 0) {
    // The pid only makes the refusal message clearer; the lock itself holds.
  }
}

DataFolderLock::~DataFolderLock() {
  if (fd_ >= 0) ::close(fd_);
}

Platform::Platform(Config config)
    : config_(std::move(config)), folder_lock_(config_.data_dir), cors_(http::default_origins()) {
  make_private_dir(config_.data_dir / "media");
  db_ = std::make_unique<store::Db>((config_.data_dir / "platform.sqlite3").string());
  store::migrate(*db_);
  stores_ = std::make_unique<store::Stores>(*db_, config_.clock, config_.data_dir / "media", config_.media_quota_bytes);
  jwt_secret_ = load_or_create_secret(config_.data_dir / "jwt-secret");
  outbox_ = std::make_unique<auth::Outbox>(*db_, config_.clock, [this](const std::string& l) { log(l); });
  auth::AuthSettings settings;
  settings.jwt_secret = jwt_secret_;
  settings.issuer = "kuvari-local-platform";
  settings.token_ttl_seconds = config_.token_ttl_seconds;
  settings.email_min_interval_seconds = config_.email_min_interval_seconds;
  settings.hash_cost = config_.hash_cost;
  auto links = [this](const std::string& kind, const std::string& token, const std::string& redirect) {
    return fmt::format("{}/auth/v1/verify?token={}&type={}&redirect_to={}", base_url_, token, kind,
                       httplib::detail::encode_query_param(redirect));
  };
  auth_ = std::make_unique<auth::AuthService>(*db_, *outbox_, config_.clock, settings, links);
  for (const auto& o : config_.extra_origins) cors_.add(o);
  server_.set_keep_alive_max_count(10000);
  server_.set_keep_alive_timeout(std::chrono::duration_cast<std::chrono::seconds>(config_.limits.idle).count());
  server_.set_payload_max_length(config_.limits.head.max_body_bytes);
  front_ = std::make_unique<http::Front>(
      config_.limits,
      [this](std::string_view request, const http::Peer& peer) { return server_.answer(request, peer); },
      [this](int status, const std::string& message, int retry_after, const http::RequestHead* head) {
        return refusal(status, message, retry_after, head);
      });
  install_hooks();
  install_routes();
  stores_->media.reap_unused();
}

Platform::~Platform() {
  stop();
}

int Platform::bind() {
  int port = front_->listen(config_.host, config_.port);
  bool v6 = config_.host.find(':') != std::string::npos;
  base_url_ = v6 ? fmt::format("http://[{}]:{}", config_.host, port) : fmt::format("http://{}:{}", config_.host, port);
  cors_.add(base_url_);
  stores_->media.set_base_url(base_url_);
  hosts_.serve(config_.host, port);
  if (config_.host == "127.0.0.1" || config_.host == "::1") cors_.add(fmt::format("http://localhost:{}", port));
  return port;
}

bool Platform::run() {
  return front_->run();
}
void Platform::stop() {
  front_->stop();
}

// What the front answers by itself, in the shape the caller's side of the server uses.
std::string Platform::refusal(int status, const std::string& message, int retry_after,
                              const http::RequestHead* head) const {
  httplib::Headers headers;
  if (retry_after > 0) headers.emplace("Retry-After", std::to_string(retry_after));
  if (head && cors_.allows(head->origin)) {
    headers.emplace("Access-Control-Allow-Origin", head->origin);
    headers.emplace("Access-Control-Expose-Headers", http::kExposedHeaders);
  }
  headers.emplace("Vary", "Origin");
  Json body;
  if (head && starts_with(head->path, "/auth/")) {
    auto code = status == 408   ? "request_timeout"
                : status == 413 ? "request_too_large"
                : status == 503 ? "service_unavailable"
                                : "bad_request";
    body = {{"code", code}, {"error_code", code}, {"msg", message}};
  } else {
    body = {{"error", message}};
  }
  return http::plain_answer(status, "application/json; charset=utf-8", body.dump(), headers);
}

void Platform::log(const std::string& line) {
  if (config_.quiet) return;
  std::lock_guard lock(log_mutex_);
  std::cerr << log_text(line) << std::endl;
}

bool Platform::is_local(const httplib::Request& req) const {
  const auto& a = req.remote_addr;
  bool peer = a == "::1" || starts_with(a, "127.") || starts_with(a, "::ffff:127.");
  return peer && hosts_.is_loopback_name(req.get_header_value("Host"));
}

void Platform::reply(httplib::Response& res, const Json& body, int status) {
  res.status = status;
  res.set_content(body.dump(), "application/json; charset=utf-8");
}

// Another program holds the database: the caller may retry shortly, nothing was written.
void Platform::busy(const httplib::Request& req, httplib::Response& res, const std::string& detail) {
  log(fmt::format("[ocupado] {} {}: {}", req.method, req.path, detail));
  res.set_header("Retry-After", std::to_string(kRetryAfterSeconds));
  if (starts_with(req.path, "/auth/"))
    auth_error_body(res, 503, "service_unavailable", "Service temporarily unavailable, try again shortly");
  else
    reply(res, {{"error", http::kBusy}}, 503);
}

Platform::Handler Platform::wrap(Handler h) {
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
    } catch (const store::Busy& e) {
      busy(req, res, e.what());
    } catch (const store::DiskFull& e) {
      // Even a sign-in writes (its session): the owner is told what to do about it.
      log(fmt::format("[disco cheio] {} {}: {}", req.method, req.path, e.what()));
      if (starts_with(req.path, "/auth/"))
        auth_error_body(res, 507, "disk_full", http::kDiskFull);
      else
        reply(res, {{"error", http::kDiskFull}}, 507);
    } catch (const auth::AuthError& e) {
      if (e.retry_after > 0) res.set_header("Retry-After", std::to_string(e.retry_after));
      auth_error_body(res, e.status, e.code, e.what());
    } catch (const std::exception& e) {
      log(fmt::format("[erro] {} {}: {}", req.method, req.path, e.what()));
      if (starts_with(req.path, "/auth/"))
        auth_error_body(res, 500, "unexpected_failure", "Unexpected failure");
      else
        reply(res, {{"error", http::kInternal}}, 500);
    }
  };
}

void Platform::get(const std::string& p, Handler h) {
  server_.Get(p, wrap(std::move(h)));
}
void Platform::post(const std::string& p, Handler h) {
  server_.Post(p, wrap(std::move(h)));
}
void Platform::put(const std::string& p, Handler h) {
  server_.Put(p, wrap(std::move(h)));
}
void Platform::del(const std::string& p, Handler h) {
  server_.Delete(p, wrap(std::move(h)));
}

void Platform::install_hooks() {
  server_.set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) {
    static const std::regex safe_id("^[A-Za-z0-9_.-]{1,64}$");
    if (!hosts_.allows(req.get_header_value("Host"))) {
      reply(res, {{"error", "Endereço de servidor não reconhecido."}}, 421);
      return httplib::Server::HandlerResponse::Handled;
    }
    auto cid = req.get_header_value("X-Correlation-ID");
    res.set_header("X-Correlation-ID", std::regex_match(cid, safe_id) ? cid : auth::random_token(12));
    auto origin = req.get_header_value("Origin");
    bool allowed = cors_.allows(origin);
    if (allowed) {
      res.set_header("Access-Control-Allow-Origin", origin);
      res.set_header("Access-Control-Expose-Headers", http::kExposedHeaders);
    }
    res.set_header("Vary", "Origin");
    if (req.method == "OPTIONS") {
      if (allowed) {
        res.set_header("Access-Control-Allow-Methods", http::kAllowedMethods);
        res.set_header("Access-Control-Allow-Headers", http::kAllowedHeaders);
        res.set_header("Access-Control-Max-Age", "600");
      }
      res.status = 204;
      return httplib::Server::HandlerResponse::Handled;
    }
    if (starts_with(req.path, "/auth/v1/")) {
      res.set_header("X-Supabase-Api-Version", "2024-01-01");
      bool link = req.method == "GET" && (req.path == "/auth/v1/verify" || req.path == "/auth/v1/health");
      auto key = req.get_header_value("apikey");
      if (!link && !auth::constant_time_equal(key, config_.anon_key)) {
        res.status = 401;
        Json body = {{"message", key.empty() ? "No API key found in request" : "Invalid API key"},
                     {"hint", "Double check your publishable API key."}};
        res.set_content(body.dump(), "application/json");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    if (starts_with(req.path, "/__dev/") && !is_local(req)) {
      reply(res, {{"error", "Disponível apenas a partir desta máquina."}}, 403);
      return httplib::Server::HandlerResponse::Handled;
    }
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_.set_error_handler(
      httplib::Server::HandlerWithResponse([](const httplib::Request& req, httplib::Response& res) {
        if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        if (starts_with(req.path, "/auth/")) {
          auth_error_body(res, res.status, res.status == 404 ? "not_found" : "request_failed",
                          res.status == 413   ? "Request body too large"
                          : res.status == 404 ? "Not found"
                                              : "Request failed");
        } else {
          reply(res, {{"error", default_message(res.status)}}, res.status);
        }
        return httplib::Server::HandlerResponse::Handled;
      }));
  server_.set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    if (req.method != "GET" || res.status >= 400) log(fmt::format("[http] {} {} {}", req.method, req.path, res.status));
  });
}

void Platform::install_routes() {
  routes::register_auth_routes(*this);
  routes::register_restaurant_routes(*this);
  routes::register_profile_routes(*this);
  routes::register_status_routes(*this);
  routes::register_order_routes(*this);
  routes::register_dish_routes(*this);
  routes::register_media_routes(*this);
  routes::register_rider_routes(*this);
  routes::register_customer_routes(*this);
  routes::register_dashboard_routes(*this);
  routes::register_dev_routes(*this);
  routes::register_postal_code_routes(*this);

  if (config_.ui_dir) {
    server_.set_mount_point("/", config_.ui_dir->string());
    server_.set_file_extension_and_mimetype_mapping("webmanifest", "application/manifest+json");
    server_.set_file_extension_and_mimetype_mapping("woff2", "font/woff2");
    server_.set_file_extension_and_mimetype_mapping("webp", "image/webp");
  }
  // Unknown non-API paths load the single-page UI, which routes on its own.
  get(".*", [this](const httplib::Request& req, httplib::Response& res) {
    if (!config_.ui_dir || is_api_path(req.path)) throw ApiError(404, "Recurso não encontrado.");
    std::ifstream in(*config_.ui_dir / "index.html", std::ios::binary);
    if (!in) throw ApiError(404, "Interface não encontrada.");
    std::string html((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_content(html, "text/html; charset=utf-8");
  });
}

Caller Platform::require_caller(const httplib::Request& req) {
  auto header = req.get_header_value("Authorization");
  if (header.size() < 8 || (header.rfind("Bearer ", 0) != 0 && header.rfind("bearer ", 0) != 0))
    throw ApiError(401, http::kUnauthorized);
  auto caller = auth_->try_authenticate(header.substr(7));
  if (!caller) throw ApiError(401, http::kUnauthorized);
  return *caller;
}

void Platform::require_restaurant(const httplib::Request& req, const std::string& restaurant_id) {
  auto caller = require_caller(req);
  auto owner = stores_->restaurants.owner_user_of(restaurant_id);
  if (!owner) throw ApiError(404, "Restaurante não encontrado.");
  if (*owner != caller.user_id) throw ApiError(403, http::kForbiddenRestaurant);
}

}  // namespace kuvari::local_platform
