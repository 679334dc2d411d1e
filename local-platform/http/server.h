#pragma once
// The local platform: one HTTP server with the sign-in service, the backend, media, the dev tools and the UI.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "local-platform/auth/auth_service.h"
#include "local-platform/auth/outbox.h"
#include "local-platform/domain/clock.h"
#include "local-platform/http/cors.h"
#include "local-platform/http/front.h"
#include "local-platform/http/request_guard.h"
#include "local-platform/http/router.h"
#include "local-platform/store/sqlite.h"
#include "local-platform/store/stores.h"

namespace kuvari::local_platform {

inline constexpr const char* kDefaultAnonKey = "sb_publishable_kuvari_local_dev_key_0000000000";

struct Config {
  std::string host = "127.0.0.1";
  int port = 0;
  std::filesystem::path data_dir;
  std::optional<std::filesystem::path> ui_dir;
  std::string anon_key = kDefaultAnonKey;
  std::vector<std::string> extra_origins;
  int token_ttl_seconds = 3600;
  int email_min_interval_seconds = 60;
  auth::HashCost hash_cost = auth::HashCost::interactive;
  domain::Clock clock = domain::system_clock();
  std::int64_t media_quota_bytes = store::kDefaultMediaQuotaBytes;
  http::FrontLimits limits;
  bool quiet = false;
};

// One platform per data folder: held for the platform's lifetime, refused to a second one.
class DataFolderLock {
 public:
  explicit DataFolderLock(const std::filesystem::path& data_dir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  int fd_ = -1;
};

// Who is calling the backend.
using auth::Caller;

class Platform {
 public:
  explicit Platform(Config config);
  ~Platform();

  // Binds the socket; returns the port.
  int bind();
  // Serves until stop(); blocks. False when handlers were still running at the stop's deadline: the process
  // should then exit without destroying the platform they use.
  bool run();
  void stop();
  std::string base_url() const { return base_url_; }

  store::Db& db() { return *db_; }
  store::Stores& stores() { return *stores_; }
  auth::AuthService& auth() { return *auth_; }
  auth::Outbox& outbox() { return *outbox_; }
  const Config& config() const { return config_; }
  domain::TimePoint now() const { return config_.clock(); }
  void log(const std::string& line);

  // Route registration with uniform error answers.
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  void get(const std::string& pattern, Handler h);
  void post(const std::string& pattern, Handler h);
  void put(const std::string& pattern, Handler h);
  void del(const std::string& pattern, Handler h);

  // Backend helpers (throw http::ApiError).
  Caller require_caller(const httplib::Request& req);
  // Checks that the restaurant exists and belongs to the caller.
  void require_restaurant(const httplib::Request& req, const std::string& restaurant_id);
  static void reply(httplib::Response& res, const Json& body, int status = 200);
  // A peer on this machine that also names this machine in its Host.
  bool is_local(const httplib::Request& req) const;

 private:
  static constexpr int kRetryAfterSeconds = 2;
  void busy(const httplib::Request& req, httplib::Response& res, const std::string& detail);
  std::string refusal(int status, const std::string& message, int retry_after, const http::RequestHead* head) const;
  void install_hooks();
  void install_routes();
  Handler wrap(Handler h);

  Config config_;
  DataFolderLock folder_lock_;
  std::unique_ptr<store::Db> db_;
  std::unique_ptr<store::Stores> stores_;
  std::unique_ptr<auth::Outbox> outbox_;
  std::unique_ptr<auth::AuthService> auth_;
  http::CorsPolicy cors_;
  http::HostPolicy hosts_;
  http::Router server_;
  std::unique_ptr<http::Front> front_;
  std::string base_url_;
  std::string jwt_secret_;
  std::mutex log_mutex_;
};

}  // namespace kuvari::local_platform
