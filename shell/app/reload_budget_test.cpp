#include "shell/app/reload_budget.h"

#include <gtest/gtest.h>

namespace kuvari::shell {
namespace {

using namespace std::chrono_literals;

TEST(ReloadBudget, AFewReloadsAMinuteThenNoneUntilTheOldestAgesOut) {
  ReloadBudget budget(3, 60s);
  const auto start = ReloadBudget::Clock::time_point{} + 1h;
  const struct {
    std::chrono::seconds at;
    bool allowed;
  } steps[] = {
      {0s, true},   {1s, true},  {2s, true},   {3s, false},  // a page that keeps dying is not reloaded in a loop
      {59s, false},                                          // the first reload is still within the minute
      {60s, true},                                           // it has aged out: one more
      {61s, true},  {62s, true}, {63s, false},
  };
  for (const auto& step : steps) EXPECT_EQ(budget.take(start + step.at), step.allowed) << step.at.count() << " s";
}

TEST(ReloadBudget, RefusalsDoNotUseTheBudget) {
  ReloadBudget budget(1, 60s);
  const auto start = ReloadBudget::Clock::time_point{} + 1h;
  EXPECT_TRUE(budget.take(start));
  for (int i = 1; i < 10; ++i) EXPECT_FALSE(budget.take(start + std::chrono::seconds(i)));
  EXPECT_TRUE(budget.take(start + 60s));
}

}  // namespace
}  // namespace kuvari::shell
