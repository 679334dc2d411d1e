/*
 * Builds the platform from a Config and wires its parts in dependency order. The order is: the
 * HTTP server object, the private media folder, the SQLite database and its migrations, the
 * stores, the outbox, the auth store, sessions signed with a per-folder secret, one-time codes,
 * accounts, and finally the route context. Registering the routes attaches every handler to the
 * server. bind, run and stop forward to the server. bind also passes the server's base URL to the
 * media store, so media learns its address only once the port is known.
 */
#include "local-platform/platform.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

#include "base/errno_text.h"
#include "base/file_io.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/routes/routes.h"
#include "local-platform/store/migrations.h"

namespace kuvari::local_platform {

namespace fs = std::filesystem;

namespace {

// Codes and links sent by e-mail stay valid for an hour.
constexpr int kOneTimeCodeSeconds = 3600;

// The signing secret lives only in the data folder, readable by its owner alone. It appears whole or not at
// all: a start cut short never leaves a truncated secret behind.
std::string load_or_create_secret(const fs::path& path) {
  // An existing secret is read from its first line only. Anything shorter than 32 characters stops
  // startup rather than signing with it.
  std::ifstream in(path);
  if (in) {
    std::string secret;
    std::getline(in, secret);
    if (secret.size() < 32) throw std::runtime_error("signing secret unreadable or too short: " + path.string());
    ::chmod(path.c_str(), 0600);
    return secret;
  }
  // Reached only when the file cannot be opened. replace_file_errno returns an errno value, with 0
  // meaning success, and writes the secret with mode 0600.
  auto secret = domain::random_token(48);
  if (int error = replace_file_errno(path, secret, 0600))
    throw std::runtime_error("could not write " + path.string() + ": " + errno_text(error));
  return secret;
}

http::ServerSettings server_settings(const Config& c) {
  // Positional aggregate initialisation: the order here must match the field order of
  // http::ServerSettings.
  return {c.host, c.port, c.ui_dir, c.anon_key, c.extra_origins, c.limits, c.quiet};
}

void register_routes(routes::Context& r) {
  routes::register_auth_routes(r);
  routes::register_restaurant_routes(r);
  routes::register_profile_routes(r);
  routes::register_status_routes(r);
  routes::register_order_routes(r);
  routes::register_dish_routes(r);
  routes::register_media_routes(r);
  routes::register_rider_routes(r);
  routes::register_customer_routes(r);
  routes::register_dashboard_routes(r);
  routes::register_dev_routes(r);
  routes::register_postal_code_routes(r);
}

}  // namespace

// folder_lock_ is declared right after config_, so the data folder is locked before anything
// inside it is created or opened.
Platform::Platform(Config config) : config_(std::move(config)), folder_lock_(config_.data_dir) {
  server_ = std::make_unique<http::Server>(server_settings(config_));
  make_private_dir(config_.data_dir / "media");
  db_ = std::make_unique<store::Db>((config_.data_dir / "platform.sqlite3").string());
  // The schema is migrated before any store or auth object is built on the database.
  store::migrate(*db_);
  stores_ = std::make_unique<store::Stores>(*db_, config_.clock, config_.data_dir / "media", config_.media_quota_bytes);
  outbox_ = std::make_unique<auth::Outbox>(*db_, config_.clock, [this](const std::string& l) { log(l); });
  auth_store_ = std::make_unique<store::AuthStore>(*db_);
  auth::SessionSettings settings{load_or_create_secret(config_.data_dir / "jwt-secret"), "kuvari-local-platform",
                                 config_.token_ttl_seconds};
  sessions_ = std::make_unique<auth::Sessions>(*auth_store_, config_.clock, settings);
  // Builds the verify link sent by e-mail. It calls base_url() each time a link is made, not at
  // construction, so links carry the real port once bind() has run. The redirect target is
  // query-encoded.
  auto links = [this](const std::string& kind, const std::string& token, const std::string& redirect) {
    return fmt::format("{}/auth/v1/verify?token={}&type={}&redirect_to={}", base_url(), token, kind,
                       httplib::detail::encode_query_param(redirect));
  };
  codes_ = std::make_unique<auth::OneTimeCodes>(*auth_store_, *outbox_, config_.clock, kOneTimeCodeSeconds,
                                                config_.email_min_interval_seconds, links);
  accounts_ = std::make_unique<auth::Accounts>(*auth_store_, *sessions_, *codes_, config_.clock, config_.hash_cost);
  routes_ =
      std::make_unique<routes::Context>(*server_, *db_, *stores_, *accounts_, *sessions_, *outbox_, config_.clock);
  register_routes(*routes_);
  server_->serve_ui();
  stores_->media.reap_unused();
}

// Stops the server first. Members are then destroyed in reverse declaration order: routes_ and
// server_ go before the stores and auth objects they use, and folder_lock_ is released last but
// one.
Platform::~Platform() {
  stop();
}

int Platform::bind() {
  int port = server_->bind();
  stores_->media.set_base_url(server_->base_url());
  return port;
}

bool Platform::run() {
  return server_->run();
}

void Platform::stop() {
  server_->stop();
}

}  // namespace kuvari::local_platform
