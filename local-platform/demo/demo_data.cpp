/*
 * Seeds a demo restaurant account into an empty data folder and builds storefront order bodies
 * against it. seed_demo returns the demo email's existing restaurant if there is one and stops
 * when any other user exists. Otherwise it creates the user, owner, restaurant settings, a
 * thirteen-dish menu with generated photos, three riders, six customers and ninety days of order
 * history. Dishes go through the same body parser and dish store as the admin routes; the other
 * rows are written with direct SQL under the database mutex. History and random orders read dishes
 * back from the store, so they use stored ids and default options.
 */
#include "local-platform/demo/demo_data.h"

#include <fmt/format.h>

#include <map>
#include <random>
#include <vector>

#include "local-platform/demo/demo_images.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/platform.h"
#include "local-platform/routes/dish_body.h"

namespace kuvari::local_platform::demo {

namespace {

// These helpers build dish JSON in the body shape apply_dish_body reads. A choice option carries
// only its price and default flag, while an addon carries a selection range from 0 to max.
Json option(const std::string& name, int price = 0, bool is_default = false) {
  return {{"name", name}, {"additional_price_cents", price}, {"is_default", is_default}};
}
Json addon(const std::string& name, int price, int max = 1) {
  return {{"name", name}, {"additional_price_cents", price}, {"min_select", 0}, {"max_select", max}};
}
Json ingredient(const std::string& name, double amount, const std::string& unit, bool mandatory = true) {
  return {{"name", name}, {"amount", amount}, {"unit", unit}, {"mandatory", mandatory}};
}
// Every demo dish is published and available; choice and addon groups default to empty arrays.
Json dish(const std::string& name, const std::string& category, int price, int cost, Json ingredients,
          Json choices = Json::array(), Json addons = Json::array()) {
  return {{"name", name},          {"category", category},  {"price_cents", price},       {"cost_cents", cost},
          {"available", true},     {"status", "published"}, {"ingredients", ingredients}, {"choice_groups", choices},
          {"addon_groups", addons}};
}

// Group definitions are shared between dishes: ponto serves both burgers and the picanha, and
// extras serves both burgers.
std::vector<Json> menu() {
  Json ponto = {{{"title", "Ponto da carne"},
                 {"options", {option("Ao ponto", 0, true), option("Bem passada"), option("Mal passada")}}}};
  Json extras = {{{"title", "Adicionais"},
                  {"min_select", 0},
                  {"max_select", 5},
                  {"options", {addon("Bacon", 400, 2), addon("Queijo extra", 300, 2), addon("Ovo", 250)}}}};
  Json tamanho = {{{"title", "Tamanho"}, {"options", {option("Individual", 0, true), option("Para dois", 1500)}}}};
  Json porcao = {{{"title", "Tamanho"}, {"options", {option("Média", 0, true), option("Grande", 800)}}}};
  Json molhos = {{{"title", "Molhos"},
                  {"min_select", 0},
                  {"max_select", 2},
                  {"options", {addon("Cheddar", 300), addon("Molho da casa", 200)}}}};
  Json bebida = {{{"title", "Bebida"}, {"options", {option("Coca-Cola", 0, true), option("Guaraná")}}}};
  Json sabor = {{{"title", "Sabor"}, {"options", {option("Coca-Cola", 0, true), option("Guaraná"), option("Soda")}}}};
  Json complementos = {{{"title", "Complementos"},
                        {"min_select", 0},
                        {"max_select", 3},
                        {"options", {addon("Granola", 200), addon("Leite em pó", 200), addon("Banana", 250)}}}};
  return {
      dish("X-Burguer", "hamburger", 2890, 1100,
           {ingredient("Pão brioche", 1, "un"), ingredient("Carne bovina", 160, "g"),
            ingredient("Queijo prato", 2, "un"), ingredient("Alface", 20, "g", false)},
           ponto, extras),
      dish("X-Salada", "hamburger", 2590, 950,
           {ingredient("Pão brioche", 1, "un"), ingredient("Carne bovina", 120, "g"), ingredient("Tomate", 30, "g")},
           ponto, extras),
      dish("Espaguete à bolonhesa", "pasta", 3490, 1200,
           {ingredient("Espaguete", 250, "g"), ingredient("Molho de carne", 150, "g")}, tamanho),
      dish("Lasanha da casa", "pasta", 3990, 1500,
           {ingredient("Massa de lasanha", 200, "g"), ingredient("Queijo", 100, "g")}),
      dish("Batata frita", "portion", 1990, 600, {ingredient("Batata", 300, "g")}, porcao, molhos),
      dish("Picanha na chapa", "steak", 7990, 3800,
           {ingredient("Picanha", 400, "g"), ingredient("Farofa", 100, "g", false)}, ponto),
      dish("Feijão tropeiro", "mineiro", 3290, 1100, {ingredient("Feijão", 200, "g"), ingredient("Torresmo", 80, "g")}),
      dish("Combo X-Burguer + refri", "combo", 3790, 1500,
           {ingredient("X-Burguer", 1, "un"), ingredient("Refrigerante", 350, "ml")}, bebida),
      dish("Temaki de salmão", "japoneses", 3190, 1300, {ingredient("Salmão", 90, "g"), ingredient("Arroz", 80, "g")}),
      dish("Refrigerante lata", "soda", 690, 300, {ingredient("Lata", 350, "ml")}, sabor),
      dish("Cerveja long neck", "beer", 1190, 550, {ingredient("Long neck", 355, "ml")}),
      dish("Açaí 500 ml", "acai", 2290, 800, {ingredient("Açaí", 500, "ml")}, Json::array(), complementos),
      dish("Pudim de leite", "dessert", 1290, 400, {ingredient("Pudim", 1, "un")}),
  };
}

// Picks the food colour for a dish photo by category; a category missing from the table gets a
// fallback colour.
Rgb colour_of(const std::string& category) {
  static const std::map<std::string, Rgb> k = {
      {"hamburger", {176, 96, 40}}, {"pasta", {226, 180, 70}}, {"portion", {240, 200, 90}},   {"steak", {150, 50, 40}},
      {"mineiro", {120, 80, 50}},   {"combo", {200, 70, 50}},  {"japoneses", {240, 120, 90}}, {"soda", {160, 20, 30}},
      {"beer", {230, 170, 40}},     {"acai", {90, 30, 90}},    {"dessert", {235, 190, 120}}};
  auto it = k.find(category);
  return it == k.end() ? Rgb{200, 120, 60} : it->second;
}

// Stores a generated plate picture for the restaurant and returns the new_image object a dish body
// carries: key, url and type.
Json new_photo(Platform& p, const std::string& rid, const char* purpose, Rgb food, Rgb background) {
  auto key = p.stores().media.store_new(rid, purpose, "image/png", plate_png(background, food));
  return {{"storage_key", key}, {"url", p.stores().media.url(key)}, {"content_type", "image/png"}};
}

// Every dish gets a picture, and so does each option of its first choice group.
Json with_photos(Platform& p, const std::string& rid, Json dish) {
  auto food = colour_of(dish["category"]);
  dish["new_image"] = new_photo(p, rid, "dish", food, {250, 236, 214});
  if (!dish["choice_groups"].empty()) {
    // Each option's background red value rises by 12, so the three doneness options get 214, 226
    // and 238.
    std::uint8_t shade = 0;
    for (auto& o : dish["choice_groups"][0]["options"]) {
      o["new_image"] = new_photo(p, rid, "ingredient", food, {static_cast<std::uint8_t>(214 + shade), 236, 250});
      shade = static_cast<std::uint8_t>(shade + 12);
    }
  }
  return dish;
}

struct Customer {
  const char* name;
  const char* phone;
  const char* street;
  const char* neighborhood;
};

const std::vector<Customer> kCustomers = {
    {"Ana Souza", "(11) 98765-4321", "Rua Augusta, 1200", "Consolação"},
    {"Bruno Lima", "(11) 97654-3210", "Rua Oscar Freire, 300", "Jardins"},
    {"Carla Mendes", "(11) 96543-2109", "Av. Paulista, 900", "Bela Vista"},
    {"Diego Alves", "(11) 95432-1098", "Rua Harmonia, 45", "Vila Madalena"},
    {"Elisa Rocha", "(11) 94321-0987", "Rua dos Pinheiros, 610", "Pinheiros"},
    {"Fábio Nunes", "(11) 93210-9876", "Rua Cardeal Arcoverde, 77", "Pinheiros"},
};

// choice holds one entry per default option, pairing the group title with the option as stored,
// including its id and price.
struct DishInfo {
  std::string id, name;
  std::int64_t price, cost;
  Json choice;  // default choice of each group (already priced)
};

std::vector<DishInfo> dish_infos(Platform& p, const std::string& rid) {
  std::vector<DishInfo> out;
  for (const auto& d : p.stores().dishes.list(rid)) {
    // Unavailable dishes are left out, so neither the history nor random orders use them.
    if (!d["effective_available"].get<bool>()) continue;
    DishInfo info{d["id"], d["name"], d["price_cents"], d["cost_cents"], Json::array()};
    for (const auto& g : d["choice_groups"])
      for (const auto& o : g["options"])
        if (o["is_default"].get<bool>()) info.choice.push_back({{"group", g["title"]}, {"option", o}});
    out.push_back(info);
  }
  return out;
}

// Writes 90 days of orders, today included, in one transaction under the database mutex. Numbers
// run from 1 across all days, and daily numbers restart at 1 each day.
void seed_history(Platform& p, const std::string& rid, const std::vector<std::string>& riders) {
  auto dishes = dish_infos(p, rid);
  auto zone = domain::zone_or_default(p.stores().restaurants.time_zone(rid));
  auto now = p.now();
  auto today = domain::local_time(now, zone);
  // With a fixed seed, the same dish list gives the same counts, times, customers and statuses on
  // every seeding, though ids are fresh uuids.
  std::mt19937 rng(20240611);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::int64_t number = 1;
  auto& db = p.db();
  std::lock_guard lock(db.mutex());
  store::Transaction tx(db);
  db.exec("PRAGMA defer_foreign_keys = ON");  // items are written before their order
  for (int back = 89; back >= 0; --back) {
    auto day = date::year_month_day{date::sys_days{today.date} - date::days{back}};
    // Past days get 8 to 18 orders between 11:00 and 23:00 local. Today gets six, 15 minutes apart
    // and ending 15 minutes before now: at 21:00 (75,600 s) they fall from 19:30 to 20:45, and
    // early in the day they clamp to midnight.
    int count = back == 0 ? 6 : pick(8, 18);
    std::vector<int> seconds;
    for (int i = 0; i < count; ++i)
      seconds.push_back(back == 0 ? std::max(0, today.seconds - (count - i) * 900) : pick(11 * 3600, 23 * 3600));
    // Sorted so daily numbers rise with the time of day.
    std::sort(seconds.begin(), seconds.end());
    for (int i = 0; i < count; ++i) {
      auto created = domain::start_of_local_day(day, zone) + std::chrono::seconds(seconds[static_cast<std::size_t>(i)]);
      const auto& c = kCustomers[static_cast<std::size_t>(pick(0, static_cast<int>(kCustomers.size()) - 1))];
      std::string status = "delivered";
      // Today's six orders cycle through delivered, delivering, preparing and pending. Past days
      // are delivered except for roughly 7 in 100 that are canceled.
      if (back == 0) {
        static const char* kToday[] = {"delivered", "delivered", "delivering", "preparing", "pending", "pending"};
        status = kToday[i % 6];
      } else if (pick(1, 100) <= 7) {
        status = "canceled";
      }
      auto id = domain::new_uuid();
      std::int64_t subtotal = 0, cost = 0;
      int lines = pick(1, 3);
      for (int l = 0; l < lines; ++l) {
        const auto& d = dishes[static_cast<std::size_t>(pick(0, static_cast<int>(dishes.size()) - 1))];
        int qty = pick(1, 2);
        std::int64_t extras = 0;
        Json choices = Json::array();
        // Each default option's additional price is added to the unit price before quantity
        // multiplies it, and it does not enter the cost; in this menu every default adds 0.
        for (const auto& ch : d.choice) {
          extras += ch["option"]["additional_price_cents"].get<std::int64_t>();
          choices.push_back({{"id", domain::new_uuid()},
                             {"option_id", ch["option"]["id"]},
                             {"group_title", ch["group"]},
                             {"option_name", ch["option"]["name"]},
                             {"amount", ch["option"]["amount"]},
                             {"unit", ch["option"]["unit"]},
                             {"additional_price_cents", ch["option"]["additional_price_cents"]},
                             {"sort_order", choices.size()}});
        }
        auto line_total = (d.price + extras) * qty;
        subtotal += line_total;
        cost += d.cost * qty;
        db.run(
            "INSERT INTO order_items (id, order_id, dish_id, dish_name, quantity, unit_price_cents, unit_cost_cents, "
            "line_total_cents, note, sort_order, choices, addons) VALUES (?, ?, ?, ?, ?, ?, ?, ?, '', ?, ?, '[]')",
            domain::new_uuid(), id, d.id, d.name, qty, d.price, d.cost, line_total, l, choices.dump());
      }
      // Riders are picked among riders[0] to riders[2]; seed_demo passes exactly three.
      bool rider = status == "delivered" || status == "delivering";
      // Delivery comes 25 to 55 minutes after creation, and its local date is taken from the
      // delivery time. An order placed at 23:40 and delivered at 00:10 counts on the next day.
      auto delivered_at = created + std::chrono::minutes(pick(25, 55));
      static const char* kPayments[] = {"PIX", "CASH", "CREDIT_CARD", "DEBIT_CARD"};
      std::string payment = kPayments[pick(0, 3)];
      db.run(
          "INSERT INTO orders (id, restaurant_id, number, daily_number, local_date, code, status, source, "
          "customer_name, customer_phone, customer_address, customer_neighborhood, customer_city, "
          "payment_method_code, payment_method_label, change_cents, subtotal_cents, delivery_fee_cents, total_cents, "
          "cost_cents, cancel_reason, motoboy_id, created_at, created_ms, updated_at, delivered_ms, "
          "delivered_local_date) VALUES (?, ?, ?, ?, ?, ?, ?, 'storefront', ?, ?, ?, ?, 'São Paulo', ?, ?, NULL, ?, "
          "500, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          id, rid, number, i + 1, domain::date_key(day), fmt::format("D{:05}", number), status, c.name, c.phone,
          fmt::format("{}, {} - São Paulo/SP", c.street, c.neighborhood), c.neighborhood, payment,
          store::payment_label(payment), subtotal, subtotal + 500, cost,
          status == "canceled" ? "customer_unavailable" : "",
          rider ? std::optional<std::string>(riders[static_cast<std::size_t>(pick(0, 2))]) : std::nullopt,
          domain::iso_utc(created), domain::epoch_ms(created), domain::iso_utc(created),
          status == "delivered" ? std::optional<std::int64_t>(domain::epoch_ms(delivered_at)) : std::nullopt,
          status == "delivered"
              ? std::optional<std::string>(domain::date_key(domain::local_time(delivered_at, zone).date))
              : std::nullopt);
      ++number;
    }
  }
  // Leaves next_order_number one past the last order written, so later orders continue from there.
  db.run("UPDATE restaurants SET next_order_number = ? WHERE id = ?", number, rid);
  tx.commit();
}

}  // namespace

// The demo email's restaurant is looked up first, so repeated runs return the same id. The email
// is normalized the same way for the owner and restaurant rows below.
std::optional<std::string> seed_demo(Platform& p, const DemoOptions& o) {
  {
    std::lock_guard lock(p.db().mutex());
    auto s = p.db().prepare(
        "SELECT r.id FROM restaurants r JOIN owners w ON w.id = r.owner_id JOIN users u ON "
        "u.id = w.auth_user_id WHERE u.email = ? ORDER BY r.created_at LIMIT 1");
    s.bind_all(auth::normalize_email(o.email));
    if (s.step()) return s.text(0);
    auto any = p.db().prepare("SELECT COUNT(*) FROM users");
    any.step();
    if (any.integer(0) > 0) return std::nullopt;  // someone else's data: leave it alone
  }
  // The user is created outside the database mutex; each later SQL block takes the mutex for
  // itself.
  auto user_id = p.accounts().create_confirmed_user(o.email, o.password, {{"name", "Cantina Kuvari"}});
  auto owner_id = domain::new_uuid();
  {
    std::lock_guard lock(p.db().mutex());
    p.db().run(
        "INSERT INTO owners (id, auth_user_id, name, email, document, whatsapp, created_at) VALUES (?, ?, ?, ?, ?, ?, "
        "?)",
        owner_id, user_id, "Cantina Kuvari", auth::normalize_email(o.email), "12345678000190", "11987654321",
        domain::iso_utc(p.now()));
  }
  store::NewRestaurant r;
  r.owner_id = owner_id;
  r.trade_name = "Cantina Kuvari";
  r.email = auth::normalize_email(o.email);
  r.phone = "11987654321";
  r.cnpj = "12345678000190";
  r.slug = "cantina-kuvari";
  r.address = {
      {"cep", "01310-100"},           {"street", "Avenida Paulista"}, {"number", "1000"}, {"complement", "Loja 2"},
      {"neighborhood", "Bela Vista"}, {"city", "São Paulo"},          {"state", "SP"},    {"country", "BR"}};
  auto rid = p.stores().restaurants.create(r);
  Json hours = Json::array();
  // Days 0 to 6 each run from 00:00 to 23:59:59, so every hour of every day falls inside business
  // hours.
  for (int d = 0; d < 7; ++d) hours.push_back({{"day_of_week", d}, {"opens_at", "00:00"}, {"closes_at", "23:59:59"}});
  Json payments = {"PIX", "CASH", "CREDIT_CARD", "DEBIT_CARD"};
  Json segments = {{{"code", "BURGER"}, {"periods", {"afternoon", "night"}}},
                   {{"code", "PIZZERIA"}, {"periods", {"morning", "afternoon", "night"}}},
                   {{"code", "BRAZILIAN"}, {"periods", {"afternoon", "night"}}}};
  Json neighborhoods = Json::array();
  for (const char* n : {"Bela Vista", "Consolação", "Jardins", "Pinheiros", "Vila Madalena"})
    neighborhoods.push_back({{"neighborhood_name", n}, {"city", "São Paulo"}, {"state", "SP"}, {"fee_cents", 500}});
  {
    std::lock_guard lock(p.db().mutex());
    // min_order_cents is set to 2000 here, the amount random_order_body fills up to.
    p.db().run(
        "UPDATE restaurants SET about = ?, business_hours = ?, payments = ?, pix_key = ?, segments = ?, "
        "delivery_radius_meters = 5000, min_order_cents = 2000, delivery_fee_mode = 'fixed', "
        "fixed_delivery_fee_cents = 500, estimated_delivery_time = '30-45 min', delivery_neighborhoods = ? "
        "WHERE id = ?",
        "Cozinha caseira com hambúrgueres, massas e pratos mineiros.", hours.dump(), payments.dump(),
        "pix@cantina-kuvari.local", segments.dump(), neighborhoods.dump(), rid);
  }
  p.stores().status.sync(rid);
  // Dishes are created in menu order through the same path as the admin routes, each with its
  // generated photos.
  for (const auto& d : menu()) {
    auto dish = p.stores().dishes.blank(rid);
    std::set<std::string> photos;
    routes::apply_dish_body(with_photos(p, rid, d), dish, true, photos);
    p.stores().dishes.create(rid, dish, photos);
  }
  // The three rider ids are kept so seed_history can assign orders to them.
  std::vector<std::string> riders;
  auto now = domain::iso_utc(p.now());
  {
    std::lock_guard lock(p.db().mutex());
    for (auto [name, phone] : {std::pair{"João Pereira", "11991234567"}, std::pair{"Marcos Silva", "11992345678"},
                               std::pair{"Rafael Costa", "11993456789"}}) {
      riders.push_back(domain::new_uuid());
      p.db().run(
          "INSERT INTO motoboys (id, restaurant_id, name, phone, active, created_at, updated_at) VALUES (?, ?, ?, ?, "
          "1, ?, ?)",
          riders.back(), rid, name, phone, now, now);
    }
    for (const auto& c : kCustomers) {
      // whatsapp_digits keeps only the digits: (11) 98765-4321 becomes 11987654321.
      std::string digits;
      for (const char* ch = c.phone; *ch; ++ch)
        if (*ch >= '0' && *ch <= '9') digits += *ch;
      Json address = {{"cep", "01310-100"},
                      {"street", c.street},
                      {"number", "s/n"},
                      {"complement", nullptr},
                      {"neighborhood", c.neighborhood},
                      {"city", "São Paulo"},
                      {"state", "SP"},
                      {"country", "BR"}};
      p.db().run(
          "INSERT INTO customers (id, restaurant_id, name, whatsapp, whatsapp_digits, address, created_at) "
          "VALUES (?, ?, ?, ?, ?, ?, ?)",
          domain::new_uuid(), rid, c.name, c.phone, digits, address.dump(), now);
    }
  }
  // History is written last, once the dishes it orders exist.
  seed_history(p, rid, riders);
  return rid;
}

// Builds a JSON storefront order body from a random customer and the available dishes, with each
// dish's default options chosen.
std::string random_order_body(Platform& p, const std::string& rid) {
  // Each thread gets its own generator seeded from random_device, so calls on different threads
  // share no generator state.
  static thread_local std::mt19937 rng{std::random_device{}()};
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto dishes = dish_infos(p, rid);
  const auto& c = kCustomers[static_cast<std::size_t>(pick(0, static_cast<int>(kCustomers.size()) - 1))];
  Json items = Json::array();
  std::int64_t subtotal = 0;
  // Lines are added until there is at least one and the base-price subtotal reaches 2000, the
  // demo's minimum order. For example, a first line of Refrigerante lata ×2 totals 1380 and draws
  // another.
  while (items.empty() || subtotal < 2000) {
    const auto& d = dishes[static_cast<std::size_t>(pick(0, static_cast<int>(dishes.size()) - 1))];
    Json ids = Json::array();
    for (const auto& ch : d.choice) ids.push_back(ch["option"]["id"]);
    int qty = pick(1, 2);
    subtotal += d.price * qty;
    items.push_back({{"dish_id", d.id},
                     {"quantity", qty},
                     {"note", pick(0, 4) == 0 ? "Sem cebola" : ""},
                     {"choice_option_ids", ids},
                     {"addons", Json::array()}});
  }
  static const char* kPayments[] = {"PIX", "CASH", "CREDIT_CARD", "DEBIT_CARD"};
  std::string payment = kPayments[pick(0, 3)];
  // Cash orders ask for change for 10000 cents; every other payment sends null.
  Json body = {{"customer_name", c.name},
               {"customer_phone", c.phone},
               {"customer_address", fmt::format("{}, {} - São Paulo/SP", c.street, c.neighborhood)},
               {"customer_neighborhood", c.neighborhood},
               {"customer_city", "São Paulo"},
               {"payment_method_code", payment},
               {"change_cents", payment == "CASH" ? Json(10000) : Json(nullptr)},
               {"items", items}};
  return body.dump();
}

}  // namespace kuvari::local_platform::demo
