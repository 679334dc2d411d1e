/*
 * Builds a restaurant's dashboard from its orders, all read through one reader. figures() totals a
 * range of local dates, optionally cut at a creation instant. The summary compares this month with
 * the same stretch of last month, and today with yesterday up to now minus 24 hours. The
 * percentage helpers turn each pair into a change rounded to two decimals, or null when there is
 * no base. A 90-day series of delivered revenue and the month's top ten dishes are added to the
 * same object.
 */
#include "local-platform/store/dashboard.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>

#include "local-platform/domain/local_time.h"

namespace kuvari::local_platform::store {

namespace {

struct Range {
  // Compared as the text produced by date_key against orders.local_date, so both must use the same
  // sortable form.
  std::string from, to;                // local dates, inclusive
  // The INT64_MAX default applies no cutoff. Only the yesterday range sets one.
  std::int64_t before_ms = INT64_MAX;  // orders created before this instant only
};

struct Figures {
  std::int64_t revenue = 0, cost = 0, orders = 0, cancellations = 0, items = 0;
};

// For 2026-02 the range runs from 2026-02-01 to 2026-02-28, because date::last resolves to the
// month's real last day.
Range month_of(date::year_month ym) {
  auto last = date::year_month_day{date::year_month_day_last{ym.year() / ym.month() / date::last}};
  return {domain::date_key(date::year_month_day{ym.year() / ym.month() / date::day{1}}), domain::date_key(last)};
}

// Revenue and cost count delivered orders; order counts and items count every order that was not cancelled.
Figures figures(Reader& db, const std::string& rid, const Range& r) {
  Figures f;
  auto s = db.prepare(
      "SELECT COALESCE(SUM(CASE WHEN status = 'delivered' THEN total_cents END), 0), "
      "COALESCE(SUM(CASE WHEN status = 'delivered' THEN cost_cents END), 0), "
      "COUNT(CASE WHEN status <> 'canceled' THEN 1 END), COUNT(CASE WHEN status = 'canceled' THEN 1 END) "
      "FROM orders WHERE restaurant_id = ? AND local_date BETWEEN ? AND ? AND created_ms < ?");
  s.bind_all(rid, r.from, r.to, r.before_ms);
  // An aggregate without GROUP BY returns one row even when no order matches, which is why step()
  // is not checked and why the COALESCEs turn the empty SUM into 0.
  s.step();
  f.revenue = s.integer(0);
  f.cost = s.integer(1);
  f.orders = s.integer(2);
  f.cancellations = s.integer(3);
  // Items come from a separate join on order_items, with the same range, cutoff and not-cancelled
  // filter as the order counts.
  auto i = db.prepare(
      "SELECT COALESCE(SUM(i.quantity), 0) FROM order_items i JOIN orders o ON o.id = i.order_id "
      "WHERE o.restaurant_id = ? AND o.local_date BETWEEN ? AND ? AND o.created_ms < ? AND o.status <> 'canceled'");
  i.bind_all(rid, r.from, r.to, r.before_ms);
  i.step();
  f.items = i.integer(0);
  return f;
}

Json change_pct(double current, double previous) {
  // A zero previous value gives null rather than dividing by zero, even when the current value is
  // also zero.
  if (previous == 0) return nullptr;
  // Rounds to two decimals. For 10000 against 4500: 5500 / 4500 × 10000 ≈ 12222.2, rounded to
  // 12222, gives 122.22.
  return std::round((current - previous) / previous * 10000.0) / 100.0;
}

Json margin_pct(const Figures& f) {
  if (f.revenue == 0) return nullptr;
  // For revenue 15000 and cost 5000: 10000 / 15000 × 10000 ≈ 6666.7, rounded to 6667, gives 66.67.
  return std::round(static_cast<double>(f.revenue - f.cost) / static_cast<double>(f.revenue) * 10000.0) / 100.0;
}

}  // namespace

Json dashboard_summary(Db& store, const std::string& rid, const std::string& tz, domain::TimePoint now) {
  auto zone = domain::zone_or_default(tz);
  auto today = domain::local_time(now, zone).date;
  auto ym = date::year_month{today.year(), today.month()};
  // Comparisons use the same stretch of the earlier period: the previous month up to the same day of the
  // month, yesterday up to the same time of day.
  auto this_month = month_of(ym), last_month = month_of(ym - date::months{1});
  auto prev_ym = ym - date::months{1};
  auto prev_last = date::year_month_day{date::year_month_day_last{prev_ym.year() / prev_ym.month() / date::last}};
  // Clamped to the previous month's length. On 31 March the stretch ends on the last day of
  // February.
  auto same_day = std::min(static_cast<unsigned>(today.day()), static_cast<unsigned>(prev_last.day()));
  // Last month's stretch includes the whole of that day. Only yesterday is cut at the current time
  // of day.
  last_month.to = domain::date_key(date::year_month_day{prev_ym.year() / prev_ym.month() / date::day{same_day}});
  auto yesterday = date::year_month_day{date::sys_days{today} - date::days{1}};
  Range today_r{domain::date_key(today), domain::date_key(today)};
  // Yesterday's range keeps only orders created before now minus 24 hours.
  Range yesterday_r{domain::date_key(yesterday), domain::date_key(yesterday), domain::epoch_ms(now) - 86400000};

  auto db = store.read();
  auto cur = figures(db, rid, this_month), prev = figures(db, rid, last_month);
  auto day = figures(db, rid, today_r), before = figures(db, rid, yesterday_r);
  auto margin = margin_pct(cur), prev_margin = margin_pct(prev);
  // The margin's change is in percentage points.
  Json margin_change = margin.is_null() || prev_margin.is_null()
                           ? Json(nullptr)
                           : Json(std::round((margin.get<double>() - prev_margin.get<double>()) * 100.0) / 100.0);

  Json series = Json::array();
  // Today minus 89 days gives 90 days inclusive, ending today.
  auto first = date::sys_days{today} - date::days{89};
  std::map<std::string, std::int64_t> by_day;
  {
    auto s = db.prepare(
        "SELECT local_date, SUM(total_cents) FROM orders WHERE restaurant_id = ? AND status = 'delivered' "
        "AND local_date BETWEEN ? AND ? GROUP BY local_date");
    // Delivered orders only, with no time cutoff. Days without any such order are missing from
    // by_day.
    s.bind_all(rid, domain::date_key(date::year_month_day{first}), domain::date_key(today));
    while (s.step()) by_day[s.text(0)] = s.integer(1);
  }
  for (auto d = first; d <= date::sys_days{today}; d += date::days{1}) {
    auto key = domain::date_key(date::year_month_day{d});
    // Checking count before indexing gives 0 for days with no revenue, so the series has one entry
    // for every day.
    series.push_back({{"date", key}, {"revenue_cents", by_day.count(key) ? by_day[key] : 0}});
  }

  Json popular = Json::array();
  {
    // Counts every order that was not cancelled, pending included. Equal quantities are ordered by
    // dish name.
    auto s = db.prepare(
        "SELECT i.dish_name, SUM(i.quantity) AS q FROM order_items i JOIN orders o ON o.id = i.order_id "
        "WHERE o.restaurant_id = ? AND o.local_date BETWEEN ? AND ? AND o.status <> 'canceled' "
        "GROUP BY i.dish_name ORDER BY q DESC, i.dish_name LIMIT 10");
    s.bind_all(rid, this_month.from, this_month.to);
    while (s.step()) popular.push_back({{"name", s.text(0)}, {"quantity", s.integer(1)}});
  }

  return {{"revenue_month_cents", cur.revenue},
          {"revenue_month_change_pct", change_pct(cur.revenue, prev.revenue)},
          {"gross_profit_month_cents", cur.revenue - cur.cost},
          {"gross_profit_month_change_pct", change_pct(cur.revenue - cur.cost, prev.revenue - prev.cost)},
          {"gross_margin_month_pct", margin},
          {"gross_margin_month_change_pct", margin_change},
          {"orders_month", cur.orders},
          {"orders_month_change_pct", change_pct(cur.orders, prev.orders)},
          {"orders_today", day.orders},
          {"orders_today_change_pct", change_pct(day.orders, before.orders)},
          {"cancellations_month", cur.cancellations},
          {"cancellations_month_change_pct", change_pct(cur.cancellations, prev.cancellations)},
          {"revenue_series", series},
          {"popular_products", popular},
          {"popular_month_total", cur.items},
          {"popular_month_change_pct", change_pct(cur.items, prev.items)}};
}

}  // namespace kuvari::local_platform::store
