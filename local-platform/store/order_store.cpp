/*
 * Places, lists, advances and cancels a restaurant's orders on the shared SQLite database. create
 * checks the profile (open state for storefront orders, accepted payment, minimum order) and
 * prices each line through price_line. It then takes the running number and the next daily number
 * and inserts the order and its items in one locked transaction. query is the one reader: it loads
 * matching orders with their restaurant and rider, then fetches all their items with a second
 * statement. change_status and cancel write only while the status is still the one they read, and
 * every write bumps a shared version that retires list_text's cached answers.
 */
#include "local-platform/store/order_store.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/text.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/store/errors.h"
#include "local-platform/store/order_pricing.h"
#include "local-platform/store/profile_store.h"

namespace kuvari::local_platform::store {

using domain::trim;

namespace {

// Thrown as Conflict by both change_status and cancel when their conditional UPDATE matches no row
// because another request changed the status first.
const char* const kChangedMeanwhile = "O pedido foi alterado enquanto isso. Atualize a lista e tente novamente.";

// Every status accepted as a list filter and as a change_status target; the forward order itself
// comes from next_status.
const std::vector<std::string> kStatuses = {"pending", "preparing", "delivering", "delivered", "canceled"};

// Anything not matched, "canceled" or unknown text alike, gets the cancelled label.
std::string status_label(const std::string& s) {
  if (s == "pending") return "Pendente";
  if (s == "preparing") return "Em preparo";
  if (s == "delivering") return "Em entrega";
  if (s == "delivered") return "Entregue";
  return "Cancelado";
}

// Empty for delivered, canceled and unknown statuses: change_status then refuses any step, and
// cancel reads the empty answer as "no longer cancellable".
std::string next_status(const std::string& s) {
  if (s == "pending") return "preparing";
  if (s == "preparing") return "delivering";
  if (s == "delivering") return "delivered";
  return "";
}

// Six symbols from a 31-character alphabet that leaves out I, L, O, 0 and 1; each random byte is
// reduced modulo the alphabet length.
std::string order_code() {
  static constexpr char kAlphabet[] = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
  std::string out;
  for (unsigned char b : domain::random_bytes(6)) out += kAlphabet[b % (sizeof(kAlphabet) - 1)];
  return out;
}

// Column positions follow query's SELECT: 22 to 24 are the LEFT JOINed rider, null when the order
// has none, and 25 is the cancel note placed after them. items starts empty and query fills it.
Json order_from_row(store::Stmt& s) {
  Json motoboy = nullptr;
  if (!s.is_null(22)) motoboy = {{"id", s.text(22)}, {"name", s.text(23)}, {"phone", s.text(24)}};
  return {{"id", s.text(0)},
          {"restaurant_id", s.text(1)},
          {"number", s.integer(2)},
          {"daily_number", s.integer(3)},
          {"code", s.text(4)},
          {"status", s.text(5)},
          {"source", s.text(6)},
          {"created_at", s.text(7)},
          {"updated_at", s.text(8)},
          {"restaurant_trade_name", s.text(9)},
          {"customer_name", s.text(10)},
          {"customer_phone", s.text(11)},
          {"customer_address", s.text(12)},
          {"customer_neighborhood", s.text(13)},
          {"customer_city", s.text(14)},
          {"payment_method_code", s.text(15)},
          {"payment_method_label", s.text(16)},
          {"change_cents", s.is_null(17) ? Json(nullptr) : Json(s.integer(17))},
          {"subtotal_cents", s.integer(18)},
          {"delivery_fee_cents", s.integer(19)},
          {"total_cents", s.integer(20)},
          {"cancel_reason", s.text(21)},
          {"cancel_note", s.text(25)},
          {"motoboy_id", s.is_null(22) ? Json(nullptr) : Json(s.text(22))},
          {"motoboy", motoboy},
          {"items", Json::array()}};
}

// Shared by every OrderStore in the process; a cache entry is served only while its stamp equals
// this value.
std::atomic<std::uint64_t> g_data_version{0};
std::mutex g_list_cache_mutex;
// An entry is replaced in place when a newer version is computed for the same key; the local date
// in the key starts each day on a fresh entry.
std::map<std::string, std::pair<std::uint64_t, std::string>> g_list_cache;  // restaurant|status|day

}  // namespace

// A list_text call that already loaded the old value stores its answer under that number, so the
// entry is never served after this bump.
void note_data_changed() {
  g_data_version.fetch_add(1);
}

std::string OrderStore::list_text(const std::string& rid, const std::string& status) {
  // Read the version before the data: a change made meanwhile makes this answer stale at once.
  auto version = g_data_version.load();
  // The key holds the restaurant's local date because list filters by "today", which changes at
  // local midnight even without any write.
  auto zone = domain::zone_or_default(restaurants_.time_zone(rid));
  auto key = rid + "|" + status + "|" + domain::date_key(domain::local_time(clock_(), zone).date);
  {
    std::lock_guard lock(g_list_cache_mutex);
    auto it = g_list_cache.find(key);
    // A hit needs the stored stamp to equal the version read before querying.
    if (it != g_list_cache.end() && it->second.first == version) return it->second.second;
  }
  // The query runs without holding the cache mutex, so other callers' hits aren't held up by it.
  auto text = list(rid, status).dump();
  std::lock_guard lock(g_list_cache_mutex);
  g_list_cache[key] = {version, text};
  return text;
}

Json OrderStore::one(const std::string& rid, const std::string& oid) {
  // Scoped by restaurant as well as id, so another restaurant's order reads as NotFound.
  auto list = query("o.restaurant_id = ? AND o.id = ?", {rid, oid});
  if (list.empty()) throw NotFound("Pedido não encontrado.");
  return list[0];
}

// Worked example: 123450 cents gives reais "1234"; a dot goes before the digit with three digits
// left after it, giving "R$ 1.234,50".
std::string format_brl(std::int64_t cents) {
  auto reais = std::to_string(cents / 100);
  std::string grouped;
  for (std::size_t i = 0; i < reais.size(); ++i) {
    if (i > 0 && (reais.size() - i) % 3 == 0) grouped += '.';
    grouped += reais[i];
  }
  return fmt::format("R$ {},{:02}", grouped, cents % 100);
}

// where_sql and tail_sql are pasted into the SQL text; only values passed in params are bound as
// placeholders.
Json OrderStore::query(const std::string& where_sql, const std::vector<Value>& params, const std::string& tail_sql) {
  auto db = db_.read();
  auto s = db.prepare(
      "SELECT o.id, o.restaurant_id, o.number, o.daily_number, o.code, o.status, o.source, o.created_at, "
      "o.updated_at, r.trade_name, o.customer_name, o.customer_phone, o.customer_address, o.customer_neighborhood, "
      "o.customer_city, o.payment_method_code, o.payment_method_label, o.change_cents, o.subtotal_cents, "
      "o.delivery_fee_cents, o.total_cents, o.cancel_reason, m.id, m.name, m.phone, o.cancel_note "
      "FROM orders o JOIN restaurants r ON r.id = o.restaurant_id LEFT JOIN motoboys m ON m.id = o.motoboy_id "
      "WHERE " +
      where_sql + " " + tail_sql);
  s.bind_list(params);
  Json out = Json::array();
  // Order id to its position in out, so each item row finds its order in one lookup.
  std::map<std::string, std::size_t> index;
  while (s.step()) {
    index[s.text(0)] = out.size();
    out.push_back(order_from_row(s));
  }
  // No orders means the item query is skipped.
  if (out.empty()) return out;
  // All listed orders' items come from one statement: the ids travel as a single JSON array
  // parameter that json_each unpacks. ORDER BY sort_order keeps each order's items in the order
  // they were placed.
  auto items = db.prepare(
      "SELECT order_id, id, dish_id, dish_name, quantity, unit_price_cents, line_total_cents, note, sort_order, "
      "choices, addons FROM order_items WHERE order_id IN (SELECT value FROM json_each(?)) ORDER BY order_id, "
      "sort_order");
  Json ids = Json::array();
  // Taken from the map's keys, so each id appears once.
  for (const auto& [id, _] : index) ids.push_back(id);
  items.bind_all(ids.dump());
  while (items.step()) {
    // Every item row belongs to an id taken from index, so this lookup finds an existing order.
    auto& order = out[index[items.text(0)]];
    // choices and addons were stored by create as JSON text and are parsed back here.
    order["items"].push_back({{"id", items.text(1)},
                              {"dish_id", items.text(2)},
                              {"dish_name", items.text(3)},
                              {"quantity", items.integer(4)},
                              {"unit_price_cents", items.integer(5)},
                              {"line_total_cents", items.integer(6)},
                              {"note", items.text(7)},
                              {"sort_order", items.integer(8)},
                              {"choices", Json::parse(items.text(9))},
                              {"addons", Json::parse(items.text(10))}});
  }
  return out;
}

Json OrderStore::create(const std::string& rid, const NewOrder& order, const std::string& source) {
  auto now = clock_();
  auto now_iso = domain::iso_utc(now);
  // The store status is re-evaluated before the profile is read, so is_open reflects the current
  // time.
  status_.sync(rid);
  auto profile = profiles_.get(rid);
  // Only storefront orders are refused while closed; counter orders are taken anyway.
  if (source == "storefront" && !profile["is_open"].get<bool>())
    throw Conflict("A loja está fechada no momento e não aceita pedidos.");
  const auto& customer = order.customer_name;
  const auto& phone = order.customer_phone;
  const auto& address = order.customer_address;
  const auto& neighborhood = order.customer_neighborhood;
  const auto& city = order.customer_city;
  const auto& payment = order.payment_method_code;
  bool accepted = false;
  // get marks every stored method active, and value treats a missing flag as active.
  for (const auto& m : profile["payments"])
    if (m["code"] == payment && m.value("is_active", true)) accepted = true;
  if (!accepted) throw Invalid("Forma de pagamento não aceita por esta loja.");
  auto change = order.change_cents;
  // An order must have between 1 and 100 lines.
  if (order.items.empty()) throw Invalid("Adicione pelo menos um item ao pedido.");
  if (order.items.size() > 100) throw Invalid("Pedido com itens demais.");

  std::vector<Line> lines;
  std::int64_t subtotal = 0, cost = 0;
  // price_line checks each line against the menu and may throw; nothing has been written yet, so a
  // refusal leaves no trace.
  for (const auto& in : order.items) {
    lines.push_back(price_line(dishes_, rid, in, lines.size(), now_iso));
    subtotal += lines.back().line_total;
    cost += lines.back().cost;
  }
  // Compared with the subtotal, before the delivery fee; 0 turns the minimum off.
  auto min_order = profile.value("min_order_cents", 0);
  if (min_order > 0 && subtotal < min_order)
    throw Invalid(fmt::format("Pedido mínimo de {}. Adicione mais itens.", format_brl(min_order)));
  auto fee = delivery_fee(profile, neighborhood, city);
  // The restaurant's local date keys the daily number and the day filter used by list.
  auto zone = domain::zone_or_default(profile["timezone"].get<std::string>());
  auto local_date = domain::date_key(domain::local_time(now, zone).date);

  auto id = domain::new_uuid();
  {
    auto& db = db_;
    // The writer mutex and the transaction make reading both counters and inserting one step, so
    // two concurrent creates can't take the same numbers.
    std::lock_guard lock(db.mutex());
    Transaction tx(db);
    auto n = db.prepare("SELECT next_order_number FROM restaurants WHERE id = ?");
    n.bind_all(rid);
    n.step();
    auto number = n.integer(0);
    // One more than today's highest, starting at 1 each local day: with daily numbers 1 to 4
    // already taken today, the new order gets 5.
    auto d =
        db.prepare("SELECT COALESCE(MAX(daily_number), 0) + 1 FROM orders WHERE restaurant_id = ? AND local_date = ?");
    d.bind_all(rid, local_date);
    d.step();
    auto daily = d.integer(0);
    db.run("UPDATE restaurants SET next_order_number = next_order_number + 1 WHERE id = ?", rid);
    // Starts as pending with total = subtotal + fee; created_ms is what the default listing order
    // sorts on.
    db.run(
        "INSERT INTO orders (id, restaurant_id, number, daily_number, local_date, code, status, source, "
        "customer_name, customer_phone, customer_address, customer_neighborhood, customer_city, "
        "payment_method_code, payment_method_label, change_cents, subtotal_cents, delivery_fee_cents, total_cents, "
        "cost_cents, created_at, created_ms, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, 'pending', ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        id, rid, number, daily, local_date, order_code(), source, customer, phone, address, neighborhood, city, payment,
        payment_label(payment), change, subtotal, fee, subtotal + fee, cost, now_iso, domain::epoch_ms(now), now_iso);
    // Item fields come from the JSON that price_line built; the stored line total is the one
    // summed into the subtotal.
    for (const auto& l : lines)
      db.run(
          "INSERT INTO order_items (id, order_id, dish_id, dish_name, quantity, unit_price_cents, unit_cost_cents, "
          "line_total_cents, note, sort_order, choices, addons) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
          l.item["id"].get<std::string>(), id, l.item["dish_id"].get<std::string>(),
          l.item["dish_name"].get<std::string>(), l.item["quantity"].get<std::int64_t>(),
          l.item["unit_price_cents"].get<std::int64_t>(), l.item["unit_cost_cents"].get<std::int64_t>(), l.line_total,
          l.item["note"].get<std::string>(), l.item["sort_order"].get<std::int64_t>(), l.item["choices"].dump(),
          l.item["addons"].dump());
    tx.commit();
  }
  // Bumped after commit, so cached lists made before this write are not reused.
  note_data_changed();
  // Read back through query so the answer has the same shape as a listed order.
  return one(rid, id);
}

Json OrderStore::list(const std::string& rid, const std::string& status) {
  auto zone = domain::zone_or_default(restaurants_.time_zone(rid));
  auto today = domain::date_key(domain::local_time(clock_(), zone).date);
  // An empty filter means every status; any other value must be in kStatuses.
  if (!status.empty() && std::find(kStatuses.begin(), kStatuses.end(), status) == kStatuses.end())
    throw Invalid("Status de pedido inválido.");
  // Today's orders by local date, plus any older order still in progress.
  std::string where =
      "o.restaurant_id = ? AND (o.local_date = ? OR o.status IN ('pending', 'preparing', 'delivering'))";
  if (!status.empty()) return query(where + " AND o.status = ?", {rid, today, status});
  return query(where, {rid, today});
}

Json OrderStore::change_status(const std::string& rid, const std::string& oid, const std::string& status,
                               const std::optional<std::string>& motoboy_id) {
  // Cancelling has its own path, with a typed confirmation and a reason.
  if (status == "canceled") throw Invalid("Use o cancelamento para cancelar o pedido.");
  if (std::find(kStatuses.begin(), kStatuses.end(), status) == kStatuses.end())
    throw Invalid("Status de pedido inválido.");
  auto order = one(rid, oid);
  auto current = order["status"].get<std::string>();
  // Only one step forward is allowed: pending to preparing to delivering to delivered. Pending to
  // delivering, for example, is refused.
  if (next_status(current) != status)
    throw Conflict(fmt::format("Não é possível mudar o pedido de \"{}\" para \"{}\".", status_label(current),
                               status_label(status)));
  auto now = clock_();
  auto& db = db_;
  std::lock_guard lock(db.mutex());
  Transaction tx(db);
  // The step applies only to the status it was checked against; a concurrent change wins and this one is a 409.
  db.run("UPDATE orders SET status = ?, updated_at = ? WHERE id = ? AND status = ?", status, domain::iso_utc(now), oid,
         current);
  if (db.changes() == 0) throw Conflict(kChangedMeanwhile);
  // A rider is attached only on the move to delivering; a motoboy_id sent with any other step is
  // ignored.
  if (motoboy_id && status == "delivering") {
    auto s = db.prepare("SELECT 1 FROM motoboys WHERE id = ? AND restaurant_id = ? AND active = 1");
    s.bind_all(*motoboy_id, rid);
    if (!s.step()) throw Invalid("Motoboy não encontrado ou inativo.");
    db.run("UPDATE orders SET motoboy_id = ? WHERE id = ?", *motoboy_id, oid);
  }
  // Delivery records its time and the restaurant's local date.
  if (status == "delivered") {
    auto zone = domain::zone_or_default(restaurants_.time_zone(rid));
    db.run("UPDATE orders SET delivered_ms = ?, delivered_local_date = ? WHERE id = ?", domain::epoch_ms(now),
           domain::date_key(domain::local_time(now, zone).date), oid);
  }
  tx.commit();
  note_data_changed();
  return one(rid, oid);
}

Json OrderStore::cancel(const std::string& rid, const std::string& oid, const std::string& confirmation,
                        const std::string& reason, const std::string& note) {
  auto order = one(rid, oid);
  auto current = order["status"].get<std::string>();
  // Delivered and canceled orders can no longer be cancelled.
  if (next_status(current).empty()) throw Conflict("Este pedido não pode mais ser cancelado.");
  // The typed confirmation must equal the daily number, the running number or, ignoring case and
  // surrounding spaces, the order code; for daily number 7, "7" matches. An empty entry never
  // matches the code.
  auto typed = trim(confirmation);
  bool matches = typed == std::to_string(order["daily_number"].get<std::int64_t>()) ||
                 typed == std::to_string(order["number"].get<std::int64_t>()) ||
                 (!typed.empty() && lower_trim(typed) == lower_trim(order["code"].get<std::string>()));
  if (!matches) throw Invalid("A confirmação não corresponde ao número da comanda nem ao código do pedido.");
  if (reason != "customer_unavailable" && reason != "other") throw Invalid("Selecione o motivo do cancelamento.");
  if (reason == "other" && trim(note).empty()) throw Invalid("Descreva o motivo do cancelamento.");
  // Counts UTF-8 characters by skipping continuation bytes: "é" is two bytes but one character.
  auto chars = std::count_if(note.begin(), note.end(), [](char c) { return (c & 0xC0) != 0x80; });
  if (chars > 500) throw Invalid("A descrição deve ter no máximo 500 caracteres.");
  {
    std::lock_guard lock(db_.mutex());
    // A single conditional UPDATE that applies only while the status is still the one checked
    // above.
    db_.run(
        "UPDATE orders SET status = 'canceled', cancel_reason = ?, cancel_note = ?, updated_at = ? "
        "WHERE id = ? AND status = ?",
        reason, trim(note), domain::iso_utc(clock_()), oid, current);
    if (db_.changes() == 0) throw Conflict(kChangedMeanwhile);
  }
  note_data_changed();
  return one(rid, oid);
}

}  // namespace kuvari::local_platform::store
