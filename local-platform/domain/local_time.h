#pragma once
// Instants in UTC text and in a restaurant's own time zone.
#include <date/date.h>
#include <date/tz.h>

#include <optional>
#include <string>

#include "local-platform/domain/clock.h"

namespace kuvari::local_platform::domain {

inline constexpr const char* kDefaultTimeZone = "America/Sao_Paulo";

std::string iso_utc(TimePoint t);  // 2026-01-31T12:00:00.000Z
std::optional<TimePoint> parse_iso(const std::string& text);
// True when text names a limit that lies after now.
bool is_future(const std::optional<std::string>& text, TimePoint now);

bool is_valid_time_zone(const std::string& name);
const date::time_zone* zone_or_default(const std::string& name);

struct LocalTime {
  date::year_month_day date;
  int weekday = 0;  // 0 = Sunday
  int seconds = 0;  // since local midnight
};
LocalTime local_time(TimePoint t, const date::time_zone* zone);
std::string date_key(const date::year_month_day& d);  // 2026-01-31
std::optional<date::year_month_day> parse_date_key(const std::string& text);
// The instant at which the local calendar day d starts.
TimePoint start_of_local_day(const date::year_month_day& d, const date::time_zone* zone);
// The next local midnight after t.
TimePoint end_of_local_day(TimePoint t, const date::time_zone* zone);

}  // namespace kuvari::local_platform::domain
