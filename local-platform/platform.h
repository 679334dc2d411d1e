#pragma once
// The local platform: the data folder, the database and its stores, the sign-in service and its outbox, and one
// HTTP server with every route registered on it.
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "local-platform/auth/accounts.h"
#include "local-platform/auth/one_time_codes.h"
#include "local-platform/auth/outbox.h"
#include "local-platform/auth/sessions.h"
#include "local-platform/data_folder.h"
#include "local-platform/domain/clock.h"
#include "local-platform/http/front.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/context.h"
#include "local-platform/store/auth_store.h"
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
  std::string base_url() const { return server_->base_url(); }

  store::Db& db() { return *db_; }
  store::Stores& stores() { return *stores_; }
  auth::Accounts& accounts() { return *accounts_; }
  auth::Sessions& sessions() { return *sessions_; }
  auth::Outbox& outbox() { return *outbox_; }
  const Config& config() const { return config_; }
  // Where routes are registered (tests add their own).
  http::Server& server() { return *server_; }
  domain::TimePoint now() const { return config_.clock(); }
  void log(const std::string& line) { server_->log(line); }

 private:
  Config config_;
  DataFolderLock folder_lock_;
  std::unique_ptr<store::Db> db_;
  std::unique_ptr<store::Stores> stores_;
  std::unique_ptr<auth::Outbox> outbox_;
  std::unique_ptr<store::AuthStore> auth_store_;
  std::unique_ptr<auth::Sessions> sessions_;
  std::unique_ptr<auth::OneTimeCodes> codes_;
  std::unique_ptr<auth::Accounts> accounts_;
  // Declared last so that it stops, and its handlers end, before what they use goes.
  std::unique_ptr<http::Server> server_;
  std::unique_ptr<routes::Context> routes_;
};

}  // namespace kuvari::local_platform
