#pragma once
// The HTTP side of the platform: the connection front and router, the guards every request passes (Host, CORS,
// the publishable key, JSON bodies), handler wrapping with uniform error answers, and the built UI.
#include <httplib.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "local-platform/http/cors.h"
#include "local-platform/http/front.h"
#include "local-platform/http/request_guard.h"
#include "local-platform/http/router.h"

namespace kuvari::local_platform::http {

struct ServerSettings {
  std::string host = "127.0.0.1";
  int port = 0;
  std::optional<std::filesystem::path> ui_dir;
  std::string anon_key;
  std::vector<std::string> extra_origins;
  FrontLimits limits;
  bool quiet = false;
};

void reply(httplib::Response& res, const Json& body, int status = 200);

class Server {
 public:
  explicit Server(ServerSettings settings);
  ~Server();

  // Binds the socket; returns the port.
  int bind();
  // Serves until stop(); blocks. False when handlers were still running at the stop's deadline.
  bool run();
  void stop();
  std::string base_url() const { return base_url_; }
  const ServerSettings& settings() const { return settings_; }
  void log(const std::string& line);
  // A peer on this machine that also names this machine in its Host.
  bool is_local(const httplib::Request& req) const;

  // Route registration with uniform error answers.
  using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;
  void get(const std::string& pattern, Handler h);
  void post(const std::string& pattern, Handler h);
  void put(const std::string& pattern, Handler h);
  void del(const std::string& pattern, Handler h);
  // Registered last: the built UI, and its page for unknown non-API paths.
  void serve_ui();

 private:
  static constexpr int kRetryAfterSeconds = 2;
  void busy(const httplib::Request& req, httplib::Response& res, const std::string& detail);
  std::string refusal(int status, const std::string& message, int retry_after, const RequestHead* head) const;
  void install_hooks();
  Handler wrap(Handler h);

  ServerSettings settings_;
  CorsPolicy cors_;
  HostPolicy hosts_;
  Router router_;
  std::unique_ptr<Front> front_;
  std::string base_url_;
  std::mutex log_mutex_;
};

}  // namespace kuvari::local_platform::http
