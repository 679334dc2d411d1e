/*
 * Stores a restaurant's delivery riders in the motoboys table and reports their delivery work from
 * the orders table. Reads use pooled reader connections; create and update write through save,
 * which takes the writer lock and turns a UNIQUE violation into a Conflict, then read the row back
 * through find. find filters by restaurant, so a rider id from another restaurant is NotFound.
 * activity combines its own aggregate queries with OrderStore::query for the order lists, building
 * the period totals, one page of history, the orders in delivery and a per-month breakdown of the
 * period's year.
 */
#include "local-platform/store/rider_store.h"

#include <fmt/format.h>

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

namespace {

// The column order is what rider_from reads by index, so both change together; the trailing space
// lets a WHERE clause be appended directly.
constexpr const char* kRiderColumns =
    "SELECT id, restaurant_id, name, phone, active, created_at, updated_at FROM motoboys ";

// active is stored as an integer and returned as a JSON bool.
Json rider_from(Stmt& s) {
  return {{"id", s.text(0)},        {"restaurant_id", s.text(1)},  {"name", s.text(2)},
          {"phone", s.text(3)},     {"active", s.integer(4) != 0}, {"created_at", s.text(5)},
          {"updated_at", s.text(6)}};
}

}  // namespace

Json RiderStore::list(const std::string& rid, bool only_active) {
  auto r = db_.read();
  // With only_active false the bound 0 makes the first condition true and every rider is listed;
  // with true only active riders are.
  auto s =
      r.prepare(std::string(kRiderColumns) + "WHERE restaurant_id = ? AND (? = 0 OR active = 1) ORDER BY name, id");
  s.bind_all(rid, only_active);
  Json out = Json::array();
  while (s.step()) out.push_back(rider_from(s));
  return out;
}

Json RiderStore::stats(const std::string& rid) {
  auto r = db_.read();
  // Correlated counts give 0 for a rider with no matching orders, so every rider of the restaurant
  // appears.
  auto s = r.prepare(
      "SELECT m.id, m.name, m.phone, m.active, "
      "(SELECT COUNT(*) FROM orders o WHERE o.motoboy_id = m.id AND o.status = 'delivered'), "
      "(SELECT COUNT(*) FROM orders o WHERE o.motoboy_id = m.id AND o.status = 'delivering') "
      "FROM motoboys m WHERE m.restaurant_id = ? ORDER BY m.name, m.id");
  s.bind_all(rid);
  Json out = Json::array();
  while (s.step())
    out.push_back({{"id", s.text(0)},
                   {"name", s.text(1)},
                   {"phone", s.text(2)},
                   {"active", s.integer(3) != 0},
                   {"delivered_count", s.integer(4)},
                   {"delivering_count", s.integer(5)}});
  return out;
}

Json RiderStore::find(const std::string& rid, const std::string& mid) {
  auto r = db_.read();
  auto s = r.prepare(std::string(kRiderColumns) + "WHERE restaurant_id = ? AND id = ?");
  s.bind_all(rid, mid);
  if (!s.step()) throw NotFound("Motoboy não encontrado.");
  return rider_from(s);
}

void RiderStore::save(const std::string& sql, const std::vector<Value>& params) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare(sql);
  s.bind_list(params);
  try {
    s.run();
  } catch (const Busy&) {
    throw;
  } catch (const std::runtime_error& e) {
    // Recognizes SQLite's constraint failure by its message text; every other error, DiskFull
    // included, is rethrown as it is.
    if (std::string(e.what()).find("UNIQUE") != std::string::npos)
      throw Conflict("Já existe um motoboy com este WhatsApp.");
    throw;
  }
}

Json RiderStore::create(const std::string& rid, const std::string& name, const std::string& phone) {
  auto id = domain::new_uuid();
  auto now = domain::iso_utc(clock_());
  save(
      "INSERT INTO motoboys (id, restaurant_id, name, phone, active, created_at, updated_at) VALUES (?, ?, ?, ?, 1, ?, "
      "?)",
      {id, rid, name, phone, now, now});
  // The returned rider is read back from the table rather than assembled from the arguments.
  return find(rid, id);
}

Json RiderStore::update(const std::string& rid, const std::string& mid, const std::string& name,
                        const std::string& phone, bool active) {
  save("UPDATE motoboys SET name = ?, phone = ?, active = ?, updated_at = ? WHERE id = ?",
       {name, phone, std::int64_t{active ? 1 : 0}, domain::iso_utc(clock_()), mid});
  return find(rid, mid);
}

Json RiderStore::activity(const std::string& rid, const std::string& mid, const RiderPeriod& pr, int page, int size) {
  // Runs first so an unknown rider fails with NotFound before any aggregate query.
  auto rider = find(rid, mid);
  const std::string delivered_in_period =
      "o.restaurant_id = ? AND o.motoboy_id = ? AND o.status = 'delivered' AND o.delivered_local_date BETWEEN ? AND ?";
  std::int64_t count = 0, revenue = 0;
  Json monthly = Json::array();
  {
    // The inner scope returns this reader connection to the pool before orders_.query runs.
    auto r = db_.read();
    // COALESCE makes a period with no deliveries report count 0 and revenue 0 instead of NULL.
    auto s = r.prepare("SELECT COUNT(*), COALESCE(SUM(o.total_cents), 0) FROM orders o WHERE " + delivered_in_period);
    s.bind_all(rid, mid, pr.from, pr.to);
    s.step();
    count = s.integer(0);
    revenue = s.integer(1);
    // Groups by character positions of delivered_local_date: for YYYY-MM-DD text, characters 1 to
    // 4 are the year and 6 to 7 the month, cast to an integer; months with no deliveries are
    // absent.
    auto m = r.prepare(
        "SELECT CAST(substr(o.delivered_local_date, 6, 2) AS INTEGER), COUNT(*), SUM(o.total_cents) FROM orders o "
        "WHERE o.restaurant_id = ? AND o.motoboy_id = ? AND o.status = 'delivered' "
        "AND substr(o.delivered_local_date, 1, 4) = ? GROUP BY 1 ORDER BY 1");
    // Zero-pads the year to four digits so it compares equal to the first four characters of the
    // date.
    m.bind_all(rid, mid, fmt::format("{:04}", pr.year));
    while (m.step())
      monthly.push_back({{"year", pr.year},
                         {"month", m.integer(0)},
                         {"delivered_count", m.integer(1)},
                         {"revenue_cents", m.integer(2)}});
  }
  // Rounds up: 45 deliveries at a size of 20 give 3 pages, and none give 0; size must not be zero.
  auto pages = (count + size - 1) / size;
  auto history = orders_.query(
      delivered_in_period, {rid, mid, pr.from, pr.to},
      fmt::format("ORDER BY o.delivered_ms DESC LIMIT {} OFFSET {}", size, static_cast<std::int64_t>(page - 1) * size));
  // No LIMIT: every order currently in delivery is returned.
  auto delivering = orders_.query("o.restaurant_id = ? AND o.motoboy_id = ? AND o.status = 'delivering'", {rid, mid});
  return {{"motoboy", rider},
          {"delivering", delivering},
          {"history", history},
          {"history_page", page},
          {"history_page_size", size},
          {"history_total", count},
          {"history_pages", pages},
          {"period",
           {{"from", pr.from},
            {"to", pr.to},
            {"year", pr.year},
            {"month", pr.month},
            {"custom", pr.custom},
            {"delivered_count", count},
            {"revenue_cents", revenue}}},
          {"monthly", monthly},
          {"monthly_year", pr.year}};
}

}  // namespace kuvari::local_platform::store
