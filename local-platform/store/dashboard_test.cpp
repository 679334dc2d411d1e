// Dashboard figures on a small fixture of orders.
#include "local-platform/store/dashboard.h"

#include <gtest/gtest.h>

#include <cmath>

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform::store {
namespace {

using testing::sao_paulo;

// The platform's clock starts at 10 March 12:00 in São Paulo, and rid is the restaurant created
// with the owner.
struct Fixture {
  testing::TestPlatform t{sao_paulo(10, 12, 0)};
  std::string rid;
  Fixture() { rid = t.new_owner("ana@example.com", "loja-da-ana").second; }

  // Writes straight into the tables, one item per order, with total used as both subtotal and
  // total. The default created_ms of 0 lies before any cutoff the dashboard applies.
  void order(const std::string& local_date, const std::string& status, std::int64_t total, std::int64_t cost,
             const std::string& dish, int qty, std::int64_t created_ms = 0) {
    auto& db = t.platform().db();
    std::lock_guard lock(db.mutex());
    auto id = domain::new_uuid();
    db.run(
        "INSERT INTO orders (id, restaurant_id, number, daily_number, local_date, code, status, source, customer_name, "
        "payment_method_code, subtotal_cents, delivery_fee_cents, total_cents, cost_cents, created_at, created_ms, "
        "updated_at) VALUES (?, ?, 1, 1, ?, 'C', ?, 'counter', 'x', 'PIX', ?, 0, ?, ?, '', ?, '')",
        id, rid, local_date, status, total, total, cost, created_ms);
    db.run(
        "INSERT INTO order_items (id, order_id, dish_id, dish_name, quantity, unit_price_cents, line_total_cents, "
        "sort_order) VALUES (?, ?, 'd', ?, ?, 0, 0, 0)",
        domain::new_uuid(), id, dish, qty);
  }
};

TEST(Dashboard, MonthFiguresAndChangesAgainstTheSameStretchOfLastMonth) {
  Fixture f;  // now: 2026-03-10 12:00 in São Paulo
  // This month, delivered orders give revenue 15000 and cost 5000, so profit is 10000 and margin
  // 66.67. Last month's stretch, 1 to 10 February, has only the 5 February order: 7500 revenue,
  // 3000 cost, margin 60.
  f.order("2026-03-01", "delivered", 10000, 4000, "Pizza", 2);
  f.order("2026-03-10", "delivered", 5000, 1000, "Burger", 3);
  // Excluded from orders and items, but counted as the month's one cancellation against February's
  // two, which gives −50.
  f.order("2026-03-10", "canceled", 9999, 0, "Pizza", 5);
  // Pending counts toward orders and items but not revenue. This month therefore has 3 orders
  // against February's 1, which gives 200.
  f.order("2026-03-10", "pending", 2000, 500, "Pizza", 1);
  f.order("2026-02-05", "delivered", 7500, 3000, "Burger", 1);
  f.order("2026-02-20", "delivered", 99999, 0, "Burger", 1);  // after the 10th: outside the comparison
  f.order("2026-02-09", "canceled", 100, 0, "Pizza", 1);
  f.order("2026-02-09", "canceled", 100, 0, "Pizza", 1);

  auto d = dashboard_summary(f.t.platform().db(), f.rid, "America/Sao_Paulo", sao_paulo(10, 12, 0));
  EXPECT_EQ(d["revenue_month_cents"], 15000);
  EXPECT_EQ(d["revenue_month_change_pct"], 100.0);  // 15000 vs 7500
  EXPECT_EQ(d["gross_profit_month_cents"], 10000);
  EXPECT_EQ(d["gross_profit_month_change_pct"], 122.22);  // 10000 vs 4500
  EXPECT_EQ(d["gross_margin_month_pct"], 66.67);
  EXPECT_EQ(d["gross_margin_month_change_pct"], 6.67);  // points: 66.67 − 60
  EXPECT_EQ(d["orders_month"], 3);
  EXPECT_EQ(d["orders_month_change_pct"], 200.0);
  EXPECT_EQ(d["cancellations_month"], 1);
  EXPECT_EQ(d["cancellations_month_change_pct"], -50.0);
  EXPECT_EQ(d["orders_today"], 2);
  EXPECT_EQ(d["orders_today_change_pct"], nullptr);  // nothing yesterday: no base
  // Burger has 3 and Pizza has 2 + 1, leaving out the cancelled 5. The tie is ordered by name.
  EXPECT_EQ(d["popular_products"], Json::parse(R"([{"name":"Burger","quantity":3},{"name":"Pizza","quantity":3}])"));
  // 2 + 3 + 1 items from the three orders that were not cancelled.
  EXPECT_EQ(d["popular_month_total"], 6);
  ASSERT_EQ(d["revenue_series"].size(), 90u);
  // Only the delivered 5000 counts for today. The pending 2000 is left out.
  EXPECT_EQ(d["revenue_series"].back(), Json::parse(R"({"date":"2026-03-10","revenue_cents":5000})"));
  EXPECT_EQ(d["revenue_series"][0]["date"], "2025-12-11");
}

TEST(Dashboard, EmptyRestaurantHasNoBaseForComparisons) {
  Fixture f;
  auto d = dashboard_summary(f.t.platform().db(), f.rid, "America/Sao_Paulo", sao_paulo(10, 12, 0));
  // Every previous value is 0 and so is this month's revenue, so each change and both margins have
  // no base.
  for (const char* k : {"revenue_month_change_pct", "gross_margin_month_pct", "gross_margin_month_change_pct",
                        "orders_month_change_pct", "orders_today_change_pct", "cancellations_month_change_pct"})
    EXPECT_TRUE(d[k].is_null()) << k;
  EXPECT_EQ(d["revenue_month_cents"], 0);
  EXPECT_TRUE(d["popular_products"].empty());
}

// Tokyo is UTC+9 all year, far from the machine's zone: local days start 9 hours before UTC ones.
domain::TimePoint tokyo(int month, int day, int hour, int minute) {
  date::year_month_day d{date::year{2026}, date::month{static_cast<unsigned>(month)},
                         date::day{static_cast<unsigned>(day)}};
  // Negative hours move back into the previous UTC day. tokyo(3, 1, 0, 30) is 15:30 UTC on
  // 2026-02-28.
  return date::sys_days{d} + std::chrono::hours{hour - 9} + std::chrono::minutes{minute};
}

// Orders go through the HTTP routes, so their local_date comes from the restaurant's configured
// zone, not from the UTC day.
TEST(Dashboard, OrdersPlacedOverHttpCountOnTheRestaurantsLocalDays) {
  testing::TestPlatform t(tokyo(2, 1, 9, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid;
  Json address = {{"cep", "01310-100"},  {"street", "Av. Paulista"},
                  {"number", "1"},       {"neighborhood", "Bela Vista"},
                  {"city", "São Paulo"}, {"state", "SP"},
                  {"country", "BR"},     {"timezone", "Asia/Tokyo"}};
  // The zone must be set before the first order so that every order gets a Tokyo local date.
  ASSERT_EQ(t.call("PUT", base + "/profile/location", address, token).status, 200);
  t.call("PUT", base + "/profile/payments", {{"codes", {"CASH"}}}, token);
  auto dish = t.call("POST", base + "/dishes",
                     {{"name", "Lámen"},
                      {"category", "japoneses"},
                      {"price_cents", 3000},
                      {"cost_cents", 1000},
                      {"status", "published"}},
                     token)
                  .body["id"];
  auto sign_in_at = [&](domain::TimePoint at) {  // tokens last an hour; the fixture spans a month
    t.set_now(at);
    token = t.auth_call("POST", "/token?grant_type=password", {{"email", "ana@example.com"}, {"password", "senha-123"}})
                .body["access_token"];
  };
  // Each order is placed at the given instant and then either cancelled or moved through every
  // status up to delivered. The return value is its total.
  auto place = [&](domain::TimePoint at, int qty, const std::string& final_status) {
    sign_in_at(at);
    Json body = {{"customer_name", "Kenji"},
                 {"customer_phone", "11999990000"},
                 {"customer_address", "Rua A, 1"},
                 {"payment_method_code", "CASH"},
                 {"items",
                  {{{"dish_id", dish},
                    {"quantity", qty},
                    {"note", ""},
                    {"choice_option_ids", Json::array()},
                    {"addons", Json::array()}}}}};
    auto placed = t.call("POST", base + "/orders", body, token);
    EXPECT_EQ(placed.status, 201) << placed.body.dump();
    auto order = placed.body;
    auto path = base + "/orders/" + order["id"].get<std::string>();
    if (final_status == "canceled") {
      t.call("POST", path + "/cancel", {{"confirmation", order["code"]}, {"reason", "customer_unavailable"}}, token);
    } else {
      for (const char* step : {"preparing", "delivering", "delivered"})
        t.call("POST", path + "/status", {{"status", step}}, token);
    }
    return order["total_cents"].get<std::int64_t>();
  };
  auto a = place(tokyo(2, 1, 9, 0), 1, "delivered");   // last month, within the compared stretch
  place(tokyo(2, 28, 23, 30), 5, "delivered");         // last month, after the 2nd: not compared
  auto c = place(tokyo(3, 1, 0, 30), 2, "delivered");  // 2026-02-28 in UTC, yesterday here
  auto d = place(tokyo(3, 2, 8, 30), 1, "delivered");  // 2026-03-01 in UTC, today here
  place(tokyo(3, 2, 9, 0), 4, "canceled");

  // Now is 2 March 10:00 in Tokyo. Last month's stretch is 1 to 2 February, so only the first
  // order is compared.
  sign_in_at(tokyo(3, 2, 10, 0));
  auto r = t.call("GET", base + "/dashboard", nullptr, token);
  ASSERT_EQ(r.status, 200);
  const auto& b = r.body;
  EXPECT_EQ(b["revenue_month_cents"], c + d);
  // The orders that count hold 2 + 1 units at a cost of 1000 each.
  EXPECT_EQ(b["gross_profit_month_cents"], c + d - 3 * 1000);
  EXPECT_EQ(b["revenue_month_change_pct"], std::round((c + d - a) * 10000.0 / a) / 100.0);
  EXPECT_EQ(b["orders_month"], 2);
  // 2 orders this month against 1 in the compared stretch.
  EXPECT_EQ(b["orders_month_change_pct"], 100.0);
  EXPECT_EQ(b["cancellations_month"], 1);
  // February had no cancellation, so there is no base.
  EXPECT_EQ(b["cancellations_month_change_pct"], nullptr);
  EXPECT_EQ(b["orders_today"], 1);
  // Yesterday's order was placed at 00:30, before the cutoff at 1 March 10:00, so today's 1
  // against yesterday's 1 gives 0.
  EXPECT_EQ(b["orders_today_change_pct"], 0.0);
  // 2 + 1 units. The cancelled 4 and February's orders are left out.
  EXPECT_EQ(b["popular_products"], Json::parse(R"([{"name":"Lámen","quantity":3}])"));
  const auto& series = b["revenue_series"];
  ASSERT_EQ(series.size(), 90u);
  // Index 89 is today and 88 is yesterday. Index 87, 28 February, holds the delivered order of 5
  // units.
  EXPECT_EQ(series[89], Json({{"date", "2026-03-02"}, {"revenue_cents", d}}));
  EXPECT_EQ(series[88], Json({{"date", "2026-03-01"}, {"revenue_cents", c}}));
  EXPECT_EQ(series[87]["date"], "2026-02-28");
  EXPECT_GT(series[87]["revenue_cents"].get<std::int64_t>(), 0);
}

}  // namespace
}  // namespace kuvari::local_platform::store
