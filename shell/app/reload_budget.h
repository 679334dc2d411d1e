#pragma once
// How often the window may reload its page by itself after the web process
// died: a few times a minute brings the board back (polls, automatic
// acceptance and printing resume from stored state); a page that keeps dying
// is left to the operator instead of looping.
#include <chrono>
#include <cstddef>
#include <deque>

namespace kuvari::shell {

class ReloadBudget {
 public:
  using Clock = std::chrono::steady_clock;

  explicit ReloadBudget(std::size_t per_window = 3, std::chrono::seconds window = std::chrono::seconds(60))
      : per_window_(per_window), window_(window) {}

  // Whether a reload may run at `now`; an allowed one is counted.
  bool take(Clock::time_point now);

 private:
  std::size_t per_window_;
  std::chrono::seconds window_;
  std::deque<Clock::time_point> taken_;
};

}  // namespace kuvari::shell
