/*
 * Works out whether a store is open from its weekly hours in the restaurant's time zone, plus two
 * operator overrides that end at local midnight. compute_phase collects the windows for the local
 * weekday and places the current time relative to them. sync_status first drops overrides whose
 * time has passed, then picks is_open. A forced opening wins, then a pause, then the schedule.
 * set_status records the operator's choice and then runs sync_status, so callers always get a
 * consistent is_open.
 */
#include "local-platform/domain/store_status.h"

#include <algorithm>
#include <regex>
#include <vector>

namespace kuvari::local_platform::domain {

std::optional<int> parse_time_of_day(const std::string& text) {
  static const std::regex re(R"(^\s*(\d{1,2}):(\d{2})(?::(\d{2}))?\s*$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  // The regex limits each part to one or two digits, so stoi cannot throw here; range checks
  // reject values like "24:00" or "12:60".
  int h = std::stoi(m[1]), mi = std::stoi(m[2]), s = m[3].matched ? std::stoi(m[3]) : 0;
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  return h * 3600 + mi * 60 + s;
}

Phase compute_phase(const Json& business_hours, TimePoint now, const date::time_zone* zone) {
  auto local = local_time(now, zone);
  std::vector<std::pair<int, int>> windows;
  if (business_hours.is_array()) {
    for (const auto& h : business_hours) {
      // Entries that are not objects or are for another weekday are ignored, as are entries whose
      // times fail to parse.
      if (!h.is_object() || h.value("day_of_week", -1) != local.weekday) continue;
      auto o = parse_time_of_day(h.value("opens_at", ""));
      auto c = parse_time_of_day(h.value("closes_at", ""));
      if (o && c) windows.emplace_back(*o, *c);
    }
  }
  // Windows are sorted by opening time, so the table's order does not matter and the loop can stop
  // at the first window that is still ahead.
  std::sort(windows.begin(), windows.end());
  if (windows.empty()) return {"closed_today", {}, {}, {}};
  for (auto [o, c] : windows) {
    // Both ends are inclusive. With windows 11:00-15:00 and 18:00-23:00, 15:00:00 is open and
    // 15:00:01 is before_open with 10799 seconds to wait.
    if (o <= local.seconds && local.seconds <= c) return {"open", o, c, 0};
    if (local.seconds < o) return {"before_open", o, c, o - local.seconds};
  }
  // Reached only when every window has closed; reports the latest window.
  return {"after_close", windows.back().first, windows.back().second, {}};
}

StoreStatus sync_status(StoreStatus s, const Json& business_hours, TimePoint now, const date::time_zone* zone) {
  if (s.paused_until && !is_future(s.paused_until, now)) {
    s.paused_until.reset();
    // Once is_future reports that the pause limit is no longer ahead of now, the limit is cleared.
    // The store returns to ACTIVE only if it was paused.
    if (s.status_code == "PAUSED") s.status_code = "ACTIVE";  // the day's pause is over
  }
  if (s.force_open_until && !is_future(s.force_open_until, now)) s.force_open_until.reset();
  if (s.force_open_until)
    s.is_open = true;
  else if (s.status_code == "PAUSED")
    s.is_open = false;
  else
    s.is_open = compute_phase(business_hours, now, zone).name == "open";
  return s;
}

StoreStatus set_status(StoreStatus s, const std::string& code, const Json& business_hours, TimePoint now,
                       const date::time_zone* zone) {
  // Both overrides end at the end of the local day, stored as an ISO UTC string.
  auto until = iso_utc(end_of_local_day(now, zone));
  if (code == "ACTIVE") {
    s.status_code = "ACTIVE";
    s.paused_until.reset();
    bool scheduled = compute_phase(business_hours, now, zone).name == "open";
    // A forced opening is recorded only when the schedule is not already open, so reactivating
    // inside a window leaves no override behind.
    s.force_open_until = scheduled ? std::nullopt : std::optional<std::string>(until);
  } else {
    // Any code other than "ACTIVE" is treated as a pause.
    s.status_code = "PAUSED";
    s.force_open_until.reset();
    s.paused_until = until;
  }
  return sync_status(std::move(s), business_hours, now, zone);
}

}  // namespace kuvari::local_platform::domain
