/*
 * Converts between instants and text or local calendar terms: UTC ISO strings with millisecond
 * precision, date keys, and per-zone local dates, weekdays and seconds since midnight. parse_iso
 * yields a TimePoint, or nullopt for malformed or out-of-range text. zone_or_default maps unknown
 * zone names to the default zone. start_of_local_day and end_of_local_day combine that zone with
 * local_time to find DST-aware day boundaries.
 */
#include "local-platform/domain/local_time.h"

#include <fmt/format.h>

#include <regex>

namespace kuvari::local_platform::domain {

using namespace std::chrono;

std::string iso_utc(TimePoint t) {
  auto ms = floor<milliseconds>(t);
  // Flooring to whole days before splitting keeps the time of day nonnegative, so instants before
  // 1970 still print hours from 00 to 23.
  auto day = floor<date::days>(ms);
  date::year_month_day ymd{day};
  date::hh_mm_ss hms{ms - day};
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", static_cast<int>(ymd.year()),
                     static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()), hms.hours().count(),
                     hms.minutes().count(), hms.seconds().count(), hms.subseconds().count());
}

std::optional<TimePoint> parse_iso(const std::string& text) {
  static const std::regex re(
      R"(^(\d{4})-(\d{2})-(\d{2})[T ](\d{2}):(\d{2})(?::(\d{2})(?:\.(\d{1,9}))?)?(Z|[+-]\d{2}:?\d{2})?$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  date::year_month_day ymd{date::year{std::stoi(m[1])}, date::month{static_cast<unsigned>(std::stoi(m[2]))},
                           date::day{static_cast<unsigned>(std::stoi(m[3]))}};
  // ok() rejects dates such as 2026-02-30, which the pattern accepts.
  if (!ymd.ok()) return std::nullopt;
  int h = std::stoi(m[4]), mi = std::stoi(m[5]), s = m[6].matched ? std::stoi(m[6]) : 0;
  // A seconds value of 60 is rejected, so leap-second text does not parse.
  if (h > 23 || mi > 59 || s > 59) return std::nullopt;
  // Milliseconds since 1970 in 64 bits reach far beyond year 9999; the clock's own nanoseconds stop in 2262.
  date::sys_time<milliseconds> t = date::sys_days{ymd} + hours{h} + minutes{mi} + seconds{s};
  if (m[7].matched) {
    // Only the first three fraction digits count, padded on the right: .5 gives 500 ms and .123456
    // gives 123 ms.
    std::string frac = m[7].str().substr(0, 3);
    while (frac.size() < 3) frac += '0';
    t += milliseconds{std::stoi(frac)};
  }
  if (m[8].matched && m[8].str() != "Z") {
    std::string off = m[8].str();
    int sign = off[0] == '-' ? -1 : 1;
    off.erase(std::remove(off.begin(), off.end(), ':'), off.end());
    // With the colon removed, -1200 and -12:00 both read as 12 hours and 0 minutes. Subtracting
    // sign times the offset turns 10:00-12:00 into 22:00 UTC.
    int oh = std::stoi(off.substr(1, 2)), om = std::stoi(off.substr(3, 2));
    // Real offsets run from -12:00 to +14:00; anything else is not a time anyone wrote.
    if (om > 59 || oh * 60 + om > 14 * 60) return std::nullopt;
    t -= sign * (hours{oh} + minutes{om});
  }
  static const auto latest = floor<milliseconds>(TimePoint::max()) - date::days{1};
  static const auto earliest = ceil<milliseconds>(TimePoint::min()) + date::days{1};
  // Results within a day of the TimePoint limits return nullopt instead of overflowing in the
  // final cast.
  if (t > latest || t < earliest) return std::nullopt;
  return time_point_cast<TimePoint::duration>(t);
}

bool is_future(const std::optional<std::string>& text, TimePoint now) {
  if (!text) return false;
  auto t = parse_iso(*text);
  return t && *t > now;
}

bool is_valid_time_zone(const std::string& name) {
  if (name.empty()) return false;
  try {
    // Any exception from the lookup counts as an unknown zone.
    return date::locate_zone(name) != nullptr;
  } catch (...) {
    return false;
  }
}

const date::time_zone* zone_or_default(const std::string& name) {
  if (is_valid_time_zone(name)) return date::locate_zone(name);
  return date::locate_zone(kDefaultTimeZone);
}

LocalTime local_time(TimePoint t, const date::time_zone* zone) {
  auto local = zone->to_local(floor<seconds>(t));
  auto day = floor<date::days>(local);
  LocalTime out;
  out.date = date::year_month_day{day};
  out.weekday = static_cast<int>(date::weekday{day}.c_encoding());
  out.seconds = static_cast<int>((local - day).count());
  return out;
}

std::string date_key(const date::year_month_day& d) {
  return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                     static_cast<unsigned>(d.day()));
}

std::optional<date::year_month_day> parse_date_key(const std::string& text) {
  static const std::regex re(R"(^(\d{4})-(\d{2})-(\d{2})$)");
  std::smatch m;
  if (!std::regex_match(text, m, re)) return std::nullopt;
  date::year_month_day d{date::year{std::stoi(m[1])}, date::month{static_cast<unsigned>(std::stoi(m[2]))},
                         date::day{static_cast<unsigned>(std::stoi(m[3]))}};
  if (!d.ok()) return std::nullopt;
  return d;
}

TimePoint start_of_local_day(const date::year_month_day& d, const date::time_zone* zone) {
  auto local = date::local_days{d};
  auto info = zone->get_info(local);
  // When DST skips midnight, the day starts at the instant the new offset takes effect. An
  // ambiguous midnight takes its earlier instant.
  if (info.result == date::local_info::nonexistent) return info.second.begin;  // midnight skipped by DST
  return zone->to_sys(local, date::choose::earliest);
}

TimePoint end_of_local_day(TimePoint t, const date::time_zone* zone) {
  auto today = local_time(t, zone).date;
  // Going through sys_days makes month and year ends roll over to the correct next day.
  return start_of_local_day(date::year_month_day{date::sys_days{today} + date::days{1}}, zone);
}

}  // namespace kuvari::local_platform::domain
