#pragma once
// Counters of guesses per caller address and per account, in fixed windows, answered 429 in the hosted shape.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "local-platform/domain/clock.h"

namespace kuvari::local_platform::auth {

class RateLimits {
 public:
  RateLimits(int max_per_window, std::int64_t window_ms) : max_(max_per_window), window_ms_(window_ms) {}

  // Counts one attempt for key; throws AuthError 429 once the window's allowance is spent.
  void count(const std::string& key, domain::TimePoint now);
  // Throws 429 while key's allowance is spent, without counting.
  void check(const std::string& key, domain::TimePoint now);

 private:
  struct Window {
    std::int64_t start_ms = 0;
    int count = 0;
  };
  Window& current(const std::string& key, std::int64_t now_ms);

  int max_;
  std::int64_t window_ms_;
  std::mutex mutex_;
  std::int64_t last_sweep_ms_ = 0;
  std::map<std::string, Window> windows_;
};

}  // namespace kuvari::local_platform::auth
