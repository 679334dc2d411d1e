/*
 * Turns the demo restaurant into a busy one. After seed_demo builds the demo account in an empty
 * data folder, seed_busy adds dishes, riders and today's orders until each reaches the requested
 * count. Every helper first counts what already exists and adds only the rest, so names, phones
 * and order numbers continue from there. Dishes go one by one through the same body parser and
 * dish store as the admin routes. Riders and orders are written with direct SQL inside one
 * transaction, with order contents drawn from a fixed-seed generator.
 */
#include "local-platform/demo/busy_profile.h"

#include <fmt/format.h>

#include <array>
#include <random>
#include <set>
#include <vector>

#include "local-platform/demo/demo_images.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/platform.h"
#include "local-platform/routes/dish_body.h"
#include "local-platform/store/profile_store.h"

namespace kuvari::local_platform::demo {

namespace {

// One family of generated dishes: the category stored, the word that starts the name, and the food
// colour drawn on the photo.
struct Kind {
  const char* category;
  const char* noun;
  Rgb colour;
};

const std::array<Kind, 8> kKinds = {{{"hamburger", "Hambúrguer", {176, 96, 40}},
                                     {"pasta", "Massa", {226, 180, 70}},
                                     {"portion", "Porção", {240, 200, 90}},
                                     {"steak", "Grelhado", {150, 50, 40}},
                                     {"japoneses", "Temaki", {240, 120, 90}},
                                     {"acai", "Açaí", {90, 30, 90}},
                                     {"dessert", "Sobremesa", {235, 190, 120}},
                                     {"soda", "Suco", {230, 140, 40}}}};

const std::array<const char*, 10> kFlavours = {"da casa", "especial", "tradicional", "picante", "defumado",
                                               "caseiro", "gourmet",  "da chef",     "mineiro", "vegano"};

// Everything derives from n. For n = 13, kKinds[13 % 8] is the açaí kind, the plate shade is 200 +
// 13 = 213, the flavour is kFlavours[13 / 8], especial, and the name is Açaí especial 13.
Json busy_dish(Platform& p, const std::string& rid, int n) {
  const auto& k = kKinds[static_cast<std::size_t>(n) % kKinds.size()];
  auto shade = static_cast<std::uint8_t>(200 + n % 50);
  // The photo is stored before the dish exists and passed as new_image with its key, the same form
  // a route body carries.
  auto key = p.stores().media.store_new(rid, "dish", "image/png", plate_png({250, 236, shade}, k.colour));
  Json choices = {{{"title", "Tamanho"},
                   {"options",
                    {{{"name", "Normal"}, {"additional_price_cents", 0}, {"is_default", true}},
                     {{"name", "Grande"}, {"additional_price_cents", 700}, {"is_default", false}}}}}};
  Json addons = {
      {{"title", "Adicionais"},
       {"min_select", 0},
       {"max_select", 3},
       {"options",
        {{{"name", "Queijo extra"}, {"additional_price_cents", 300}, {"min_select", 0}, {"max_select", 2}},
         {{"name", "Molho especial"}, {"additional_price_cents", 200}, {"min_select", 0}, {"max_select", 1}}}}}};
  // Prices run from 1500 to 7499 cents, and cost is two fifths of the price rounded down: n = 13
  // gives 1500 + 1781 = 3281 and cost 6562 / 5 = 1312.
  int price = 1500 + (n * 137) % 6000;
  return {{"name", fmt::format("{} {} {}", k.noun, kFlavours[static_cast<std::size_t>(n / 8) % kFlavours.size()], n)},
          {"category", k.category},
          {"price_cents", price},
          {"cost_cents", price * 2 / 5},
          {"available", true},
          {"status", "published"},
          {"ingredients", {{{"name", "Base"}, {"amount", 1}, {"unit", "un"}, {"mandatory", true}}}},
          {"choice_groups", choices},
          {"addon_groups", addons},
          {"new_image", {{"storage_key", key}, {"url", p.stores().media.url(key)}, {"content_type", "image/png"}}}};
}

// Steps once and reads the first column of the first row. It is used both for counts and for the
// restaurant's next order number.
std::int64_t count_of(Platform& p, const char* sql, const std::string& rid) {
  auto s = p.db().prepare(sql);
  s.bind_all(rid);
  s.step();
  return s.integer(0);
}

// Numbering starts at the count of dishes not deleted. With the demo's 13 dishes and wanted 200,
// it makes dishes 13 to 199, 187 in all.
void add_dishes(Platform& p, const std::string& rid, int wanted) {
  auto have = count_of(p, "SELECT COUNT(*) FROM dishes WHERE restaurant_id = ? AND deleted = 0", rid);
  for (auto n = static_cast<int>(have); n < wanted; ++n) {
    auto dish = p.stores().dishes.blank(rid);
    std::set<std::string> photos;
    // Same path as seed_demo: the body is applied to a blank dish, and the photo keys it collects
    // go to create along with it.
    routes::apply_dish_body(busy_dish(p, rid, n), dish, true, photos);
    p.stores().dishes.create(rid, dish, photos);
  }
}

// Names pair kFirst[n % 8] with kLast[n / 8 % 5], so n = 3 is Gabriel Oliveira. Phones are 1198
// followed by 1000000 + n in seven digits, 11981000003 for n = 3.
std::vector<std::string> add_riders(Platform& p, const std::string& rid, int wanted) {
  static const std::array<const char*, 8> kFirst = {"Lucas",  "Pedro", "Thiago", "Gabriel",
                                                    "Mateus", "André", "Felipe", "Caio"};
  static const std::array<const char*, 5> kLast = {"Oliveira", "Santos", "Ferreira", "Ribeiro", "Almeida"};
  auto now = domain::iso_utc(p.now());
  auto have = count_of(p, "SELECT COUNT(*) FROM motoboys WHERE restaurant_id = ?", rid);
  for (auto n = static_cast<int>(have); n < wanted; ++n) {
    auto name = fmt::format("{} {}", kFirst[static_cast<std::size_t>(n) % kFirst.size()],
                            kLast[static_cast<std::size_t>(n / 8) % kLast.size()]);
    p.db().run(
        "INSERT INTO motoboys (id, restaurant_id, name, phone, active, created_at, updated_at) VALUES (?, ?, ?, ?, 1, "
        "?, ?)",
        domain::new_uuid(), rid, name, fmt::format("1198{:07}", 1000000 + n), now, now);
  }
  // Returns every rider of the restaurant, including those that existed before, for orders to be
  // assigned to.
  std::vector<std::string> ids;
  auto s = p.db().prepare("SELECT id FROM motoboys WHERE restaurant_id = ?");
  s.bind_all(rid);
  while (s.step()) ids.push_back(s.text(0));
  return ids;
}

struct Line {
  std::string dish_id, name;
  std::int64_t price, cost;
};

std::vector<Line> menu_lines(Platform& p, const std::string& rid) {
  std::vector<Line> out;
  auto s =
      p.db().prepare("SELECT id, name, price_cents, cost_cents FROM dishes WHERE restaurant_id = ? AND deleted = 0");
  s.bind_all(rid);
  while (s.step()) out.push_back({s.text(0), s.text(1), s.integer(2), s.integer(3)});
  return out;
}

// Today's orders: mostly delivered, a steady share on the board in every other status.
const std::array<const char*, 10> kStatusCycle = {"delivered",  "delivered", "delivered", "delivered", "delivering",
                                                  "delivering", "preparing", "preparing", "pending",   "canceled"};

// index picks the status and the rider; number continues the restaurant's order numbers and daily
// continues today's.
struct TodayOrder {
  int index;
  std::int64_t number, daily;
  domain::TimePoint created;
  std::string status;
};

void insert_order(Platform& p, const std::string& rid, const TodayOrder& o, const std::vector<Line>& menu,
                  const std::vector<std::string>& riders, std::mt19937& rng) {
  // Returns a uniform index below size. Each order draws its line count and then a dish and
  // quantity per line, in that order, from the shared generator.
  auto pick = [&](std::size_t size) { return std::uniform_int_distribution<std::size_t>(0, size - 1)(rng); };
  auto zone = domain::zone_or_default(p.stores().restaurants.time_zone(rid));
  auto id = domain::new_uuid();
  std::int64_t subtotal = 0, cost = 0;
  // One to three lines of one or two units each, with no choices or addons stored.
  auto lines = 1 + static_cast<int>(pick(3));
  for (int l = 0; l < lines; ++l) {
    const auto& d = menu[pick(menu.size())];
    auto qty = 1 + static_cast<int>(pick(2));
    subtotal += d.price * qty;
    cost += d.cost * qty;
    p.db().run(
        "INSERT INTO order_items (id, order_id, dish_id, dish_name, quantity, unit_price_cents, unit_cost_cents, "
        "line_total_cents, note, sort_order, choices, addons) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, '[]', '[]')",
        domain::new_uuid(), id, d.dish_id, d.name, qty, d.price, d.cost, d.price * qty, l);
  }
  // Only delivered and delivering orders get a rider, chosen round-robin as riders[index %
  // riders.size()].
  bool rider = o.status == "delivered" || o.status == "delivering";
  bool delivered = o.status == "delivered";
  // Delivered orders are stamped 30 minutes after creation, and their delivery date is the local
  // date of creation.
  auto delivered_at = o.created + std::chrono::minutes(30);
  auto today = domain::date_key(domain::local_time(o.created, zone).date);
  // The total is the subtotal plus a fixed 500 fee. The code is D plus the number in five digits
  // (1354 gives D01354), and the customer is named after the daily number.
  p.db().run(
      "INSERT INTO orders (id, restaurant_id, number, daily_number, local_date, code, status, source, customer_name, "
      "customer_phone, customer_address, customer_neighborhood, customer_city, payment_method_code, "
      "payment_method_label, change_cents, subtotal_cents, delivery_fee_cents, total_cents, cost_cents, "
      "cancel_reason, motoboy_id, created_at, created_ms, updated_at, delivered_ms, delivered_local_date) VALUES "
      "(?, ?, ?, ?, ?, ?, ?, 'storefront', ?, '(11) 95555-0000', 'Rua Augusta, 1200 - São Paulo/SP', 'Consolação', "
      "'São Paulo', 'PIX', ?, NULL, ?, 500, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
      id, rid, o.number, o.daily, today, fmt::format("D{:05}", o.number), o.status, fmt::format("Cliente {}", o.daily),
      store::payment_label("PIX"), subtotal, subtotal + 500, cost, o.status == "canceled" ? "customer_unavailable" : "",
      rider ? std::optional<std::string>(riders[static_cast<std::size_t>(o.index) % riders.size()]) : std::nullopt,
      domain::iso_utc(o.created), domain::epoch_ms(o.created), domain::iso_utc(o.created),
      delivered ? std::optional<std::int64_t>(domain::epoch_ms(delivered_at)) : std::nullopt,
      delivered ? std::optional<std::string>(today) : std::nullopt);
}

// Continues from what today already holds: the count of today's orders, the highest daily number,
// and the next order number. That next number is written back at the end.
void add_today_orders(Platform& p, const std::string& rid, int wanted, const std::vector<std::string>& riders) {
  auto zone = domain::zone_or_default(p.stores().restaurants.time_zone(rid));
  auto now = p.now();
  auto local = domain::local_time(now, zone);
  auto date = domain::date_key(local.date);
  auto s = p.db().prepare(
      "SELECT COUNT(*), COALESCE(MAX(daily_number), 0) FROM orders WHERE restaurant_id = ? AND local_date = ?");
  s.bind_all(rid, date);
  s.step();
  auto today_count = static_cast<int>(s.integer(0));
  auto daily = s.integer(1);
  auto number = count_of(p, "SELECT next_order_number FROM restaurants WHERE id = ?", rid);
  auto menu = menu_lines(p, rid);
  // With a fixed seed, the same menu gives the same picks on every seeding.
  std::mt19937 rng(20261215);
  auto start = domain::start_of_local_day(local.date, zone);
  // Orders are spread evenly from local midnight to now. With now at 21:00, span is 75,600,000 ms,
  // and for 594 orders order 297 lands at 37,800,000 ms, which is 10:30.
  auto span = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
  // Only the shortfall is added; if today already has enough orders, the loop does not run.
  int extra = wanted - today_count;
  for (int i = 0; i < extra; ++i) {
    // Spread over the part of today already gone, oldest first, so each created_at lies in the past.
    auto created = start + std::chrono::milliseconds(span * i / std::max(1, extra));
    TodayOrder o{i, number++, ++daily, created, kStatusCycle[static_cast<std::size_t>(i) % kStatusCycle.size()]};
    insert_order(p, rid, o, menu, riders, rng);
  }
  p.db().run("UPDATE restaurants SET next_order_number = ? WHERE id = ?", number, rid);
}

}  // namespace

// Emptiness is read before seed_demo runs, since seed_demo itself creates the demo user.
std::optional<std::string> seed_busy(Platform& p, const DemoOptions& options, const BusyCounts& counts) {
  bool fresh = false;
  {
    std::lock_guard lock(p.db().mutex());
    auto s = p.db().prepare("SELECT COUNT(*) FROM users");
    fresh = s.step() && s.integer(0) == 0;
  }
  auto rid = seed_demo(p, options);
  // Nothing is added when seed_demo found no restaurant or the data already existed, so a second
  // start leaves everything as it was.
  if (!rid || !fresh) return rid;
  // Each dish is saved by the dish store in a transaction of its own.
  add_dishes(p, *rid, counts.dishes);
  auto& db = p.db();
  std::lock_guard lock(db.mutex());
  store::Transaction tx(db);
  db.exec("PRAGMA defer_foreign_keys = ON");  // items are written before their order
  // Riders come first so today's orders can name them; both are committed together.
  auto riders = add_riders(p, *rid, counts.riders);
  add_today_orders(p, *rid, counts.orders_today, riders);
  tx.commit();
  return rid;
}

}  // namespace kuvari::local_platform::demo
