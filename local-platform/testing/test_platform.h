#pragma once
// A platform started in-process on a free port with a temporary data folder and a settable clock.
#include <httplib.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "base/testing/temp_dir.h"
#include "local-platform/platform.h"

namespace kuvari::local_platform::testing {

struct Reply {
  int status = 0;
  Json body;
};

class TestPlatform {
 public:
  // adjust may change the settings before the platform starts.
  explicit TestPlatform(domain::TimePoint start, const std::function<void(Config&)>& adjust = {});
  ~TestPlatform();

  void set_now(domain::TimePoint t) { now_ms_->store(domain::epoch_ms(t)); }
  Platform& platform() { return *platform_; }
  const std::string& url() const { return url_; }

  Reply call(const std::string& method, const std::string& path, const Json& body = nullptr,
             const std::string& token = "");
  Reply auth_call(const std::string& method, const std::string& path, const Json& body = nullptr,
                  const std::string& token = "");
  // Signs up, confirms by the outbox code and returns an access token.
  std::string new_user(const std::string& email, const std::string& password = "senha-123");
  // A confirmed user with a registered restaurant; returns {token, restaurant id}.
  std::pair<std::string, std::string> new_owner(const std::string& email, const std::string& slug);

 private:
  kuvari::testing_support::TempDir dir_{"kuvari-platform-test"};
  std::shared_ptr<std::atomic<std::int64_t>> now_ms_;
  std::unique_ptr<Platform> platform_;
  std::thread thread_;
  std::string url_;
  std::unique_ptr<httplib::Client> client_;
};

// 2026-03-10 (a Tuesday) at the given local time in São Paulo (UTC-3).
domain::TimePoint sao_paulo(int day, int hour, int minute, int second = 0);

}  // namespace kuvari::local_platform::testing
