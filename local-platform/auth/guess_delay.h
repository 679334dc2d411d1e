#pragma once
// Wrong passwords for one account from one caller address: the first few cost nothing, then each makes the next
// try wait longer, up to a ceiling. Whoever shares the address (every local program shares one) can hold the
// account off for at most that ceiling at a time, never for long; guessing slows to one try per ceiling.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "local-platform/domain/clock.h"

namespace kuvari::local_platform::auth {

struct GuessDelaySettings {
  int free_failures = 9;
  std::int64_t first_delay_ms = 1000;  // after the first failure past the free ones; doubles with each further one
  std::int64_t max_delay_ms = 60 * 1000;
  std::int64_t forget_ms = 15 * 60 * 1000;  // failures this old no longer count
};

class GuessDelay {
 public:
  explicit GuessDelay(GuessDelaySettings settings = {}) : settings_(settings) {}

  // Throws AuthError 429 with Retry-After while the key must wait.
  void check(const std::string& account, const std::string& address, domain::TimePoint now);
  void failed(const std::string& account, const std::string& address, domain::TimePoint now);
  void succeeded(const std::string& account, const std::string& address);
  // How long the key must still wait (0 when it may try now).
  std::int64_t wait_ms(const std::string& account, const std::string& address, domain::TimePoint now);

 private:
  struct Failures {
    int count = 0;
    std::int64_t last_ms = 0;
  };
  std::int64_t wait_locked(const std::string& key, std::int64_t now_ms);

  GuessDelaySettings settings_;
  std::mutex mutex_;
  std::int64_t last_sweep_ms_ = 0;
  std::map<std::string, Failures> failures_;
};

}  // namespace kuvari::local_platform::auth
