/*
 * Counts wrong passwords per account and caller address in a map guarded by one mutex, keyed by a
 * digest of both. check asks wait_locked how long the key must still wait and refuses with 429
 * while that is above zero. failed sweeps old entries, drops the key's own stale entry and then
 * adds one failure. succeeded forgets the key.
 */
#include "local-platform/auth/guess_delay.h"

#include <algorithm>

#include "local-platform/auth/auth_error.h"
#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {

namespace {
// Keyed by digest: neither the address typed nor the caller's is kept.
std::string key_of(const std::string& account, const std::string& address) {
  // The newline keeps the account and the address apart in the digested text.
  return domain::sha256_hex(account + '\n' + address);
}
}  // namespace

std::int64_t GuessDelay::wait_locked(const std::string& key, std::int64_t now_ms) {
  auto it = failures_.find(key);
  if (it == failures_.end()) return 0;
  const auto& f = it->second;
  // An entry idle for the forget period is removed here, so the next failure starts counting from
  // one.
  if (now_ms - f.last_ms >= settings_.forget_ms) {
    failures_.erase(it);
    return 0;
  }
  int over = f.count - settings_.free_failures;
  if (over <= 0) return 0;
  auto delay = settings_.first_delay_ms;
  // With the defaults, the 10th failure waits 1000 ms and the 12th (three over) waits 4000 ms; at
  // seven over the doubling reaches 64000, and the next line caps it at 60000.
  for (int i = 1; i < over && delay < settings_.max_delay_ms; ++i) delay *= 2;
  delay = std::min(delay, settings_.max_delay_ms);
  // The wait runs from the last failure, so it shrinks as time passes and never goes below zero.
  return std::max<std::int64_t>(0, f.last_ms + delay - now_ms);
}

std::int64_t GuessDelay::wait_ms(const std::string& account, const std::string& address, domain::TimePoint now) {
  std::lock_guard lock(mutex_);
  return wait_locked(key_of(account, address), domain::epoch_ms(now));
}

void GuessDelay::check(const std::string& account, const std::string& address, domain::TimePoint now) {
  auto wait = wait_ms(account, address, now);
  // Retry-After is rounded up to whole seconds, so a wait of 1500 ms is sent as 2.
  if (wait > 0)
    throw AuthError(429, "over_request_rate_limit", "Request rate limit reached",
                    static_cast<int>((wait + 999) / 1000));
}

void GuessDelay::failed(const std::string& account, const std::string& address, domain::TimePoint now) {
  std::lock_guard lock(mutex_);
  auto now_ms = domain::epoch_ms(now);
  // Forgotten keys go once per forget period, so the table holds only recent guessers.
  if (now_ms - last_sweep_ms_ >= settings_.forget_ms || failures_.size() > 10000) {
    // Stale entries of every key are removed here, not only the caller's.
    std::erase_if(failures_, [&](const auto& e) { return now_ms - e.second.last_ms >= settings_.forget_ms; });
    last_sweep_ms_ = now_ms;
  }
  auto key = key_of(account, address);
  wait_locked(key, now_ms);  // drops a forgotten entry first
  auto& f = failures_[key];
  ++f.count;
  f.last_ms = now_ms;
}

void GuessDelay::succeeded(const std::string& account, const std::string& address) {
  std::lock_guard lock(mutex_);
  // A success clears all of the key's failures, so counting restarts at zero.
  failures_.erase(key_of(account, address));
}

}  // namespace kuvari::local_platform::auth
