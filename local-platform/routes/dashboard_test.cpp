// Dashboard figures on a small fixture of orders.
#include "local-platform/routes/dashboard.h"

#include <gtest/gtest.h>

#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform::routes {
namespace {

using testing::sao_paulo;

// One owner with one restaurant on a test platform whose clock is set to the same instant the
// tests pass to dashboard_summary.
struct Fixture {
  testing::TestPlatform t{sao_paulo(10, 12, 0)};
  std::string rid;
  Fixture() { rid = t.new_owner("ana@example.com", "loja-da-ana").second; }

  void order(const std::string& local_date, const std::string& status, std::int64_t total, std::int64_t cost,
             const std::string& dish, int qty, std::int64_t created_ms = 0) {
    // Writes one order row and one item row straight into the database while holding its mutex.
    // Subtotal and total both take total, and the item line carries no price, so only the order's
    // total and cost drive the money figures.
    auto& db = t.platform().db();
    std::lock_guard lock(db.mutex());
    auto id = auth::new_uuid();
    db.run(
        "INSERT INTO orders (id, restaurant_id, number, daily_number, local_date, code, status, source, customer_name, "
        "payment_method_code, subtotal_cents, delivery_fee_cents, total_cents, cost_cents, created_at, created_ms, "
        "updated_at) VALUES (?, ?, 1, 1, ?, 'C', ?, 'counter', 'x', 'PIX', ?, 0, ?, ?, '', ?, '')",
        id, rid, local_date, status, total, total, cost, created_ms);
    db.run(
        "INSERT INTO order_items (id, order_id, dish_id, dish_name, quantity, unit_price_cents, line_total_cents, "
        "sort_order) VALUES (?, ?, 'd', ?, ?, 0, 0, 0)",
        auth::new_uuid(), id, dish, qty);
  }
};

TEST(Dashboard, MonthFiguresAndChangesAgainstTheSameStretchOfLastMonth) {
  Fixture f;  // now: 2026-03-10 12:00 in São Paulo
  f.order("2026-03-01", "delivered", 10000, 4000, "Pizza", 2);
  f.order("2026-03-10", "delivered", 5000, 1000, "Burger", 3);
  f.order("2026-03-10", "canceled", 9999, 0, "Pizza", 5);
  f.order("2026-03-10", "pending", 2000, 500, "Pizza", 1);
  f.order("2026-02-05", "delivered", 7500, 3000, "Burger", 1);
  f.order("2026-02-20", "delivered", 99999, 0, "Burger", 1);  // after the 10th: outside the comparison
  f.order("2026-02-09", "canceled", 100, 0, "Pizza", 1);
  f.order("2026-02-09", "canceled", 100, 0, "Pizza", 1);

  auto d = dashboard_summary(f.t.platform().db(), f.rid, "America/Sao_Paulo", sao_paulo(10, 12, 0));
  // Only delivered orders add revenue, 10000 + 5000; the pending and canceled ones add nothing.
  EXPECT_EQ(d["revenue_month_cents"], 15000);
  EXPECT_EQ(d["revenue_month_change_pct"], 100.0);  // 15000 vs 7500
  // Profit is total minus cost for each delivered order: (10000−4000) + (5000−1000) = 10000,
  // against 7500−3000 = 4500 in the earlier stretch.
  EXPECT_EQ(d["gross_profit_month_cents"], 10000);
  EXPECT_EQ(d["gross_profit_month_change_pct"], 122.22);  // 10000 vs 4500
  // Margin is profit over revenue: 10000/15000 = 66.67% now, against 4500/7500 = 60% before.
  EXPECT_EQ(d["gross_margin_month_pct"], 66.67);
  EXPECT_EQ(d["gross_margin_month_change_pct"], 6.67);  // points: 66.67 − 60
  // Delivered and pending orders count and canceled ones do not, so there are 3 now against the
  // single delivered order in the earlier stretch.
  EXPECT_EQ(d["orders_month"], 3);
  EXPECT_EQ(d["orders_month_change_pct"], 200.0);
  // One cancellation this month, against the two on the 9th of the month before.
  EXPECT_EQ(d["cancellations_month"], 1);
  EXPECT_EQ(d["cancellations_month_change_pct"], -50.0);
  EXPECT_EQ(d["orders_today"], 2);
  EXPECT_EQ(d["orders_today_change_pct"], nullptr);  // nothing yesterday: no base
  // Canceled quantities are left out, so Pizza is 2 + 1 and Burger is 3; with the tie, Burger
  // comes first.
  EXPECT_EQ(d["popular_products"], Json::parse(R"([{"name":"Burger","quantity":3},{"name":"Pizza","quantity":3}])"));
  EXPECT_EQ(d["popular_month_total"], 6);
  // Ninety daily points that end today; the last point holds only the delivered 5000, not the
  // pending 2000.
  ASSERT_EQ(d["revenue_series"].size(), 90u);
  EXPECT_EQ(d["revenue_series"].back(), Json::parse(R"({"date":"2026-03-10","revenue_cents":5000})"));
  EXPECT_EQ(d["revenue_series"][0]["date"], "2025-12-11");
}

TEST(Dashboard, EmptyRestaurantHasNoBaseForComparisons) {
  Fixture f;
  auto d = dashboard_summary(f.t.platform().db(), f.rid, "America/Sao_Paulo", sao_paulo(10, 12, 0));
  // With no orders, each comparison has a zero base, so each comes back null rather than a number.
  for (const char* k : {"revenue_month_change_pct", "gross_margin_month_pct", "gross_margin_month_change_pct",
                        "orders_month_change_pct", "orders_today_change_pct", "cancellations_month_change_pct"})
    EXPECT_TRUE(d[k].is_null()) << k;
  EXPECT_EQ(d["revenue_month_cents"], 0);
  EXPECT_TRUE(d["popular_products"].empty());
}

}  // namespace
}  // namespace kuvari::local_platform::routes
