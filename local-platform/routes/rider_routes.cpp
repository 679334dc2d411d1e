// Delivery riders: registration, activation, delivery counts and per-period activity.
#include <fmt/format.h>

#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/order_store.h"
#include "local-platform/routes/restaurant_store.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

Json rider_from(store::Stmt& s) {
  return {{"id", s.text(0)},        {"restaurant_id", s.text(1)},  {"name", s.text(2)},
          {"phone", s.text(3)},     {"active", s.integer(4) != 0}, {"created_at", s.text(5)},
          {"updated_at", s.text(6)}};
}

constexpr const char* kRiderColumns =
    "SELECT id, restaurant_id, name, phone, active, created_at, updated_at FROM motoboys ";

Json find_rider(Platform& p, const std::string& rid, const std::string& mid) {
  std::lock_guard lock(p.db().mutex());
  auto s = p.db().prepare(std::string(kRiderColumns) + "WHERE restaurant_id = ? AND id = ?");
  s.bind_all(rid, mid);
  if (!s.step()) throw not_found("Motoboy não encontrado.");
  return rider_from(s);
}

std::string read_phone(const Json& body) {
  auto phone = digits_of(req_string(body, "phone", "WhatsApp", 30));
  if (phone.size() < 10 || phone.size() > 13) throw bad_request("Informe um WhatsApp válido.");
  return phone;
}

void save_rider(Platform& p, const std::string& sql, const std::vector<store::Value>& params) {
  std::lock_guard lock(p.db().mutex());
  auto s = p.db().prepare(sql);
  for (std::size_t i = 0; i < params.size(); ++i) s.bind(static_cast<int>(i + 1), params[i]);
  try {
    s.run();
  } catch (const std::runtime_error& e) {
    if (std::string(e.what()).find("UNIQUE") != std::string::npos)
      throw conflict("Já existe um motoboy com este WhatsApp.");
    throw;
  }
}

struct Period {
  std::string from, to;  // local dates, inclusive
  int year = 0, month = 0;
  bool custom = false;
};

Period read_period(const httplib::Request& req, const date::year_month_day& today) {
  Period pr;
  pr.year = static_cast<int>(today.year());
  if (req.has_param("year")) {
    try {
      pr.year = std::stoi(req.get_param_value("year"));
    } catch (...) {
      throw bad_request("Ano inválido.");
    }
    if (pr.year < 2000 || pr.year > 2200) throw bad_request("Ano inválido.");
  }
  auto from = req.get_param_value("from"), to = req.get_param_value("to");
  if (!from.empty() || !to.empty()) {
    auto f = domain::parse_date_key(from), t = domain::parse_date_key(to);
    if (!f || !t) throw bad_request("Informe as datas do período personalizado (AAAA-MM-DD).");
    if (date::sys_days{*t} < date::sys_days{*f})
      throw bad_request("A data final deve ser igual ou posterior à inicial.");
    pr.from = from;
    pr.to = to;
    pr.custom = true;
    return pr;
  }
  auto month =
      req.has_param("month") ? req.get_param_value("month") : std::to_string(static_cast<unsigned>(today.month()));
  if (month == "all") {
    pr.from = fmt::format("{:04}-01-01", pr.year);
    pr.to = fmt::format("{:04}-12-31", pr.year);
    return pr;
  }
  try {
    pr.month = std::stoi(month);
  } catch (...) {
    throw bad_request("Mês inválido.");
  }
  if (pr.month < 1 || pr.month > 12) throw bad_request("Mês inválido.");
  auto last =
      date::year_month_day_last{date::year{pr.year} / date::month{static_cast<unsigned>(pr.month)} / date::last};
  pr.from = fmt::format("{:04}-{:02}-01", pr.year, pr.month);
  pr.to = domain::date_key(date::year_month_day{last});
  return pr;
}

int read_positive(const httplib::Request& req, const char* key, int fallback, int max) {
  if (!req.has_param(key)) return fallback;
  try {
    int v = std::stoi(req.get_param_value(key));
    if (v >= 1) return std::min(v, max);
  } catch (...) {
  }
  throw bad_request("Paginação inválida.");
}

Json activity(Platform& p, const std::string& rid, const std::string& mid, const httplib::Request& req) {
  auto rider = find_rider(p, rid, mid);
  auto zone = domain::zone_or_default(restaurant_time_zone(p.db(), rid));
  auto today = domain::local_time(p.now(), zone).date;
  auto pr = read_period(req, today);
  int page = read_positive(req, "history_page", 1, 1000000);
  int size = read_positive(req, "history_page_size", 10, 100);

  const std::string delivered_in_period =
      "o.restaurant_id = ? AND o.motoboy_id = ? AND o.status = 'delivered' AND o.delivered_local_date BETWEEN ? AND ?";
  std::int64_t count = 0, revenue = 0;
  Json monthly = Json::array();
  {
    std::lock_guard lock(p.db().mutex());
    auto s =
        p.db().prepare("SELECT COUNT(*), COALESCE(SUM(o.total_cents), 0) FROM orders o WHERE " + delivered_in_period);
    s.bind_all(rid, mid, pr.from, pr.to);
    s.step();
    count = s.integer(0);
    revenue = s.integer(1);
    auto m = p.db().prepare(
        "SELECT CAST(substr(o.delivered_local_date, 6, 2) AS INTEGER), COUNT(*), SUM(o.total_cents) FROM orders o "
        "WHERE o.restaurant_id = ? AND o.motoboy_id = ? AND o.status = 'delivered' "
        "AND substr(o.delivered_local_date, 1, 4) = ? GROUP BY 1 ORDER BY 1");
    m.bind_all(rid, mid, fmt::format("{:04}", pr.year));
    while (m.step())
      monthly.push_back({{"year", pr.year},
                         {"month", m.integer(0)},
                         {"delivered_count", m.integer(1)},
                         {"revenue_cents", m.integer(2)}});
  }
  auto pages = (count + size - 1) / size;
  auto history = query_orders(
      p, delivered_in_period, {rid, mid, pr.from, pr.to},
      fmt::format("ORDER BY o.delivered_ms DESC LIMIT {} OFFSET {}", size, static_cast<std::int64_t>(page - 1) * size));
  auto delivering = query_orders(p, "o.restaurant_id = ? AND o.motoboy_id = ? AND o.status = 'delivering'", {rid, mid});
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

}  // namespace

void register_rider_routes(Platform& p) {
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/motoboys)";
  p.get(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    bool only_active = req.get_param_value("active") == "true";
    std::lock_guard lock(p.db().mutex());
    auto s = p.db().prepare(std::string(kRiderColumns) +
                            "WHERE restaurant_id = ? AND (? = 0 OR active = 1) ORDER BY name, id");
    s.bind_all(rid, only_active);
    Json out = Json::array();
    while (s.step()) out.push_back(rider_from(s));
    Platform::reply(res, out);
  });

  p.get(base + "/stats", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    std::lock_guard lock(p.db().mutex());
    auto s = p.db().prepare(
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
    Platform::reply(res, out);
  });

  p.post(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    auto name = req_string(body, "name", "nome", 80);
    auto phone = read_phone(body);
    auto id = auth::new_uuid();
    auto now = domain::iso_utc(p.now());
    save_rider(p,
               "INSERT INTO motoboys (id, restaurant_id, name, phone, active, created_at, updated_at) "
               "VALUES (?, ?, ?, ?, 1, ?, ?)",
               {id, rid, name, phone, now, now});
    Platform::reply(res, find_rider(p, rid, id), 201);
  });

  p.put(base + "/([^/]+)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    auto mid = req.matches[2].str();
    p.require_restaurant(req, rid);
    auto rider = find_rider(p, rid, mid);
    auto body = parse_object(req.body);
    auto name = body.contains("name") ? req_string(body, "name", "nome", 80) : rider["name"].get<std::string>();
    auto phone = body.contains("phone") ? read_phone(body) : rider["phone"].get<std::string>();
    auto active = opt_bool(body, "active", "ativo").value_or(rider["active"].get<bool>());
    save_rider(p, "UPDATE motoboys SET name = ?, phone = ?, active = ?, updated_at = ? WHERE id = ?",
               {name, phone, std::int64_t{active ? 1 : 0}, domain::iso_utc(p.now()), mid});
    Platform::reply(res, find_rider(p, rid, mid));
  });

  p.get(base + "/([^/]+)/activity", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    Platform::reply(res, activity(p, rid, req.matches[2].str(), req));
  });
}

}  // namespace kuvari::local_platform::routes
