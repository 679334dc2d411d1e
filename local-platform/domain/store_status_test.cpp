/*
 * Checks compute_phase against two Tuesday windows and one Wednesday window in São Paulo time. It
 * also checks that pauses and temporary openings expire at local midnight as sync_status and
 * set_status move a store through a day.
 */
#include "local-platform/domain/store_status.h"

#include <gtest/gtest.h>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform::domain {
namespace {

using testing::sao_paulo;

// Tuesday: 11:00-15:00 and 18:00-23:00.
const Json kHours = Json::parse(R"([
  {"day_of_week": 2, "opens_at": "18:00", "closes_at": "23:00"},
  {"day_of_week": 2, "opens_at": "11:00", "closes_at": "15:00:00"},
  {"day_of_week": 3, "opens_at": "11:00", "closes_at": "15:00"}])");

const date::time_zone* sp() {
  return zone_or_default("America/Sao_Paulo");
}

// The Tuesday windows are listed out of order and mix "HH:MM" with "HH:MM:SS", exercising the sort
// and both time formats. 16:30 gives 5400 seconds (90 minutes until 18:00). 23:30 is after the
// last close. Day 8 has no entries.
TEST(StorePhase, FollowsTheWindowsOfTheLocalDay) {
  struct Case {
    int day, h, m, s;
    const char* phase;
    std::optional<int> until;
  } cases[] = {
      {10, 10, 0, 0, "before_open", 3600},
      {10, 11, 0, 0, "open", 0},
      {10, 15, 0, 0, "open", 0},
      {10, 15, 0, 1, "before_open", 10799},
      {10, 16, 30, 0, "before_open", 5400},
      {10, 23, 30, 0, "after_close", {}},
      {8, 12, 0, 0, "closed_today", {}},
  };
  // Each case passes its day and local time to testing::sao_paulo; the stream output names the
  // failing case.
  for (const auto& c : cases) {
    auto p = compute_phase(kHours, testing::sao_paulo(c.day, c.h, c.m, c.s), sp());
    EXPECT_EQ(p.name, c.phase) << c.day << " " << c.h << ":" << c.m;
    EXPECT_EQ(p.seconds_until_open, c.until) << c.h << ":" << c.m;
  }
  // The same instant is still Monday night in São Paulo but Tuesday in UTC.
  EXPECT_EQ(compute_phase(kHours, sao_paulo(9, 23, 0), sp()).name, "closed_today");
}

// Walks one store: open at noon by schedule, paused until the end of that local day, still closed
// in the evening window, then open again the next day with the expired pause cleared.
TEST(StoreStatus, PauseAndTemporaryOpeningLastUntilLocalMidnight) {
  StoreStatus s;
  s = sync_status(s, kHours, sao_paulo(10, 12, 0), sp());
  EXPECT_TRUE(s.is_open);
  s = set_status(s, "PAUSED", kHours, sao_paulo(10, 12, 0), sp());
  EXPECT_FALSE(s.is_open);
  // The end of the local day in São Paulo falls at 03:00 UTC, which is how the limit is stored.
  EXPECT_EQ(s.paused_until, "2026-03-11T03:00:00.000Z");
  EXPECT_FALSE(sync_status(s, kHours, sao_paulo(10, 19, 0), sp()).is_open);  // paused all evening
  auto next_day = sync_status(s, kHours, sao_paulo(11, 12, 0), sp());
  EXPECT_TRUE(next_day.is_open);
  EXPECT_EQ(next_day.status_code, "ACTIVE");
  EXPECT_FALSE(next_day.paused_until.has_value());

  auto opened = set_status(next_day, "ACTIVE", kHours, sao_paulo(11, 20, 0), sp());  // Wednesday evening, no window
  EXPECT_TRUE(opened.is_open);
  EXPECT_EQ(opened.force_open_until, "2026-03-12T03:00:00.000Z");
  EXPECT_FALSE(sync_status(opened, kHours, sao_paulo(12, 9, 0), sp()).is_open);  // Thursday: no hours
}

}  // namespace
}  // namespace kuvari::local_platform::domain
