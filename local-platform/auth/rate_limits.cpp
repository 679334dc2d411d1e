#include "local-platform/auth/rate_limits.h"

#include "local-platform/auth/auth_error.h"
#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {

namespace {
AuthError too_many(std::int64_t wait_ms) {
  return {429, "over_request_rate_limit", "Request rate limit reached", static_cast<int>((wait_ms + 999) / 1000)};
}
}  // namespace

RateLimits::Window& RateLimits::current(const std::string& key, std::int64_t now_ms) {
  // Windows that ended go once a window, so the table holds only the callers of the last one.
  if (now_ms - last_sweep_ms_ >= window_ms_ || windows_.size() > 10000) {
    std::erase_if(windows_, [&](const auto& e) { return now_ms - e.second.start_ms >= window_ms_; });
    last_sweep_ms_ = now_ms;
  }
  // Keyed by digest: what a caller sends as a key is never kept, whatever its length.
  auto& w = windows_[domain::sha256_hex(key)];
  if (now_ms - w.start_ms >= window_ms_) w = {now_ms, 0};
  return w;
}

void RateLimits::count(const std::string& key, domain::TimePoint now) {
  std::lock_guard lock(mutex_);
  auto now_ms = domain::epoch_ms(now);
  auto& w = current(key, now_ms);
  if (w.count >= max_) throw too_many(w.start_ms + window_ms_ - now_ms);
  ++w.count;
}

void RateLimits::check(const std::string& key, domain::TimePoint now) {
  std::lock_guard lock(mutex_);
  auto now_ms = domain::epoch_ms(now);
  auto& w = current(key, now_ms);
  if (w.count >= max_) throw too_many(w.start_ms + window_ms_ - now_ms);
}

}  // namespace kuvari::local_platform::auth
