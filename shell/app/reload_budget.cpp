/*
 * Works as a sliding window: timestamps that have aged past the window are dropped before
 * counting.
 */
#include "shell/app/reload_budget.h"

namespace kuvari::shell {

bool ReloadBudget::take(Clock::time_point now) {
  while (!taken_.empty() && now - taken_.front() >= window_) taken_.pop_front();
  if (taken_.size() >= per_window_) return false;
  taken_.push_back(now);
  return true;
}

}  // namespace kuvari::shell
