#pragma once
// Whether a store is open: opening hours in the restaurant's zone, a pause for the rest of the day,
// or a temporary opening outside the hours until the end of the day.
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/domain/local_time.h"

namespace kuvari::local_platform::domain {

// "HH:MM" or "HH:MM:SS" → seconds since midnight.
std::optional<int> parse_time_of_day(const std::string& text);

struct Phase {
  std::string name;  // open, before_open, after_close, closed_today
  std::optional<int> opens, closes, seconds_until_open;
};
Phase compute_phase(const Json& business_hours, TimePoint now, const date::time_zone* zone);

struct StoreStatus {
  std::string status_code = "ACTIVE";  // ACTIVE or PAUSED
  bool is_open = false;
  std::optional<std::string> paused_until, force_open_until;
};

// Drops limits that have passed and recomputes is_open.
StoreStatus sync_status(StoreStatus s, const Json& business_hours, TimePoint now, const date::time_zone* zone);
// The operator opens ("ACTIVE") or closes ("PAUSED") the store for the rest of the local day.
StoreStatus set_status(StoreStatus s, const std::string& code, const Json& business_hours, TimePoint now,
                       const date::time_zone* zone);

}  // namespace kuvari::local_platform::domain
