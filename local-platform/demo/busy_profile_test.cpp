// The busy restaurant, read back through the same routes the panel calls.
#include "local-platform/demo/busy_profile.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform::demo {
namespace {

using testing::sao_paulo;

TEST(BusyProfile, SeedsSixHundredOrdersTodayTwoHundredDishesAndFortyRiders) {
  testing::TestPlatform t{sao_paulo(10, 21, 0)};
  // Default DemoOptions and default BusyCounts: 200 dishes, 40 riders and 600 orders today.
  auto rid = seed_busy(t.platform(), {});
  ASSERT_TRUE(rid);
  auto token = t.auth_call("POST", "/token?grant_type=password",
                           {{"email", DemoOptions{}.email}, {"password", DemoOptions{}.password}})
                   .body["access_token"]
                   .get<std::string>();
  auto base = "/v1/admin/restaurants/" + *rid;

  auto orders = t.call("GET", base + "/orders", nullptr, token).body;
  // Six of these are the demo's own orders for today, and the other 594 are added by the busy
  // profile.
  ASSERT_EQ(orders.size(), 600u);
  std::map<std::string, int> by_status;
  std::set<std::int64_t> daily_numbers;
  for (const auto& o : orders) {
    ++by_status[o["status"].get<std::string>()];
    daily_numbers.insert(o["daily_number"].get<std::int64_t>());
  }
  // The ten-step status cycle gives even its rarest statuses 59 of the 594 added orders, well over
  // 30.
  for (const char* s : {"pending", "preparing", "delivering", "delivered", "canceled"})
    EXPECT_GE(by_status[s], 30) << s;
  EXPECT_EQ(daily_numbers.size(), 600u) << "daily numbers repeat";

  auto dishes = t.call("GET", base + "/dishes", nullptr, token).body;
  ASSERT_EQ(dishes.size(), 200u);
  int grouped = 0;
  for (const auto& d : dishes) {
    EXPECT_TRUE(d["image_url"].is_string()) << d["name"];
    grouped += d["choice_groups"].empty() && d["addon_groups"].empty() ? 0 : 1;
  }
  // All 187 added dishes carry groups; the rest are the demo's own dishes, some of which have
  // neither choice nor addon groups.
  EXPECT_GE(grouped, 190);  // the small demo's few plain dishes aside
  EXPECT_EQ(t.call("GET", base + "/motoboys", nullptr, token).body.size(), 40u);

  // A second start over the same folder adds nothing.
  EXPECT_EQ(seed_busy(t.platform(), {}), rid);
  EXPECT_EQ(t.call("GET", base + "/orders", nullptr, token).body.size(), 600u);
}

}  // namespace
}  // namespace kuvari::local_platform::demo
