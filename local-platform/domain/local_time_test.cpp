/*
 * Checks local day boundaries across zones and DST, ISO parsing with offsets and fractions,
 * rejection of bad dates, times and offsets, local date and weekday lookup, and slug rules.
 */
#include "local-platform/domain/local_time.h"

#include <gtest/gtest.h>

#include <vector>

#include "local-platform/domain/slug.h"

namespace kuvari::local_platform::domain {
namespace {

TimePoint utc(const std::string& iso) {
  // The result is dereferenced without a check, so every input passed here must parse.
  return *parse_iso(iso);
}

TEST(LocalTime, EndOfLocalDayIsTheNextLocalMidnightInUtc) {
  struct Case {
    const char* zone;
    const char* now;
    const char* expected;
  } cases[] = {
      {"America/Sao_Paulo", "2026-03-31T02:59:00.000Z", "2026-03-31T03:00:00.000Z"},  // 23:59 local on the 30th
      {"America/Sao_Paulo", "2026-01-31T23:30:00.000Z", "2026-02-01T03:00:00.000Z"},
      {"Europe/Lisbon", "2026-03-28T23:30:00.000Z", "2026-03-29T00:00:00.000Z"},  // DST starts 29 March
      {"Europe/Lisbon", "2026-03-29T12:00:00.000Z", "2026-03-29T23:00:00.000Z"},
      {"Not/AZone", "2026-01-31T23:30:00.000Z", "2026-02-01T03:00:00.000Z"},  // falls back to São Paulo
  };
  // In Lisbon, 12:00 UTC on 29 March is 13:00 local after the change, so the next midnight falls
  // at 23:00 UTC, an hour before the UTC day ends.
  for (const auto& c : cases)
    EXPECT_EQ(iso_utc(end_of_local_day(utc(c.now), zone_or_default(c.zone))), c.expected) << c.zone << " " << c.now;
}

TEST(LocalTime, ParsesOffsetsAndRejectsNonsense) {
  EXPECT_EQ(iso_utc(utc("2026-05-01T10:00:00-03:00")), "2026-05-01T13:00:00.000Z");
  EXPECT_EQ(iso_utc(utc("2026-05-01T10:00:00.5Z")), "2026-05-01T10:00:00.500Z");
  EXPECT_EQ(iso_utc(utc("2026-05-01T10:00:00+14:00")), "2026-04-30T20:00:00.000Z");
  EXPECT_EQ(iso_utc(utc("2026-05-01T10:00:00-1200")), "2026-05-01T22:00:00.000Z");
  // +99:00 and -14:01 exceed the fourteen-hour offset limit, and +03:60 has too many minutes.
  // 2026-02-30 matches the pattern but fails the calendar check.
  for (const char* bad : {"", "2026-02-30T10:00:00Z", "amanhã", "2026-05-01T25:00:00Z", "2026-05-01T10:00:00+99:00",
                          "2026-05-01T10:00:00+03:60", "2026-05-01T10:00:00-14:01"})
    EXPECT_FALSE(parse_iso(bad).has_value()) << bad;
  // 02:30 UTC is 23:30 the previous evening in São Paulo, so the date, weekday 1 and the seconds
  // count all come from the 9th.
  auto lt = local_time(utc("2026-03-10T02:30:00Z"), zone_or_default("America/Sao_Paulo"));
  EXPECT_EQ(date_key(lt.date), "2026-03-09");
  EXPECT_EQ(lt.weekday, 1);
  EXPECT_EQ(lt.seconds, 23 * 3600 + 30 * 60);
}

TEST(Slug, RulesAndNames) {
  EXPECT_TRUE(is_valid_slug("pao-de-acucar"));
  for (const std::string& bad :
       std::vector<std::string>{"ab", "-abc", "abc-", "a--b", "Abc", "ação", std::string(81, 'a')})
    EXPECT_FALSE(is_valid_slug(bad)) << bad;
  EXPECT_TRUE(is_reserved_slug("admin"));
  EXPECT_EQ(slug_from_name("Pão de Açúcar!"), "pao-de-acucar");
  EXPECT_EQ(slug_from_name("  Bar do Zé  "), "bar-do-ze");
}

}  // namespace
}  // namespace kuvari::local_platform::domain
