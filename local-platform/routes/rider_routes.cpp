// Delivery riders: registration, activation, delivery counts and per-period activity.
#include <fmt/format.h>

#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

// The raw value may be up to 30 characters. After non-digits are removed, 10 to 13 digits must
// remain.
std::string read_phone(const Json& body) {
  auto phone = digits_of(req_string(body, "phone", "WhatsApp", 30));
  if (phone.size() < 10 || phone.size() > 13) throw bad_request("Informe um WhatsApp válido.");
  return phone;
}

// There are three modes, in order of precedence: a custom from/to range, month=all for the whole
// year, or one month, which defaults to today's local month. The year defaults to today's and is
// checked against 2000 to 2200 even when a custom range ignores it.
store::RiderPeriod read_period(const httplib::Request& req, const date::year_month_day& today) {
  store::RiderPeriod pr;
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
  // Either parameter alone switches to custom mode, and then both must parse. A range of one day
  // (to equal to from) is allowed.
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
    // Year Y gives Y-01-01 to Y-12-31.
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
  // year_month_day_last gives the true last day, so February of a leap year ends on the 29th.
  auto last =
      date::year_month_day_last{date::year{pr.year} / date::month{static_cast<unsigned>(pr.month)} / date::last};
  pr.from = fmt::format("{:04}-{:02}-01", pr.year, pr.month);
  pr.to = domain::date_key(date::year_month_day{last});
  return pr;
}

// Without the parameter, fallback is returned. Values of 1 or more are capped at max, so a page
// size of 250 becomes 100. Zero, negative numbers and text that does not parse get a 400.
int read_positive(const httplib::Request& req, const char* key, int fallback, int max) {
  if (!req.has_param(key)) return fallback;
  try {
    int v = std::stoi(req.get_param_value(key));
    if (v >= 1) return std::min(v, max);
  } catch (...) {
  }
  throw bad_request("Paginação inválida.");
}

Json activity(Context& p, const std::string& rid, const std::string& mid, const httplib::Request& req) {
  p.stores().riders.find(rid, mid);  // an unknown rider is a 404 whatever the period
  // Today is taken in the restaurant's own zone, so the default year and month match its local
  // calendar.
  auto zone = domain::zone_or_default(p.stores().restaurants.time_zone(rid));
  auto today = domain::local_time(p.now(), zone).date;
  auto period = read_period(req, today);
  int page = read_positive(req, "history_page", 1, 1000000);
  int size = read_positive(req, "history_page_size", 10, 100);
  return p.stores().riders.activity(rid, mid, period, page, size);
}

}  // namespace

void register_rider_routes(Context& p) {
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/motoboys)";
  auto& riders = p.stores().riders;
  p.owner_get(base, [&riders](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
    // Only the exact value "true" filters to active riders. Any other value or a missing parameter
    // passes false.
    http::reply(res, riders.list(rid, req.get_param_value("active") == "true"));
  });

  p.owner_get(base + "/stats", [&riders](const httplib::Request&, httplib::Response& res, const std::string& rid) {
    http::reply(res, riders.stats(rid));
  });

  p.owner_post(base, [&riders](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
    auto body = parse_object(req.body);
    auto name = req_string(body, "name", "nome", 80);
    http::reply(res, riders.create(rid, name, read_phone(body)), 201);
  });

  p.owner_put(
      base + "/([^/]+)", [&riders](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
        // The second capture of the extended pattern is the rider id. Fields missing from the body
        // keep their stored values.
        auto mid = req.matches[2].str();
        auto rider = riders.find(rid, mid);
        auto body = parse_object(req.body);
        auto name = body.contains("name") ? req_string(body, "name", "nome", 80) : rider["name"].get<std::string>();
        auto phone = body.contains("phone") ? read_phone(body) : rider["phone"].get<std::string>();
        auto active = opt_bool(body, "active", "ativo").value_or(rider["active"].get<bool>());
        http::reply(res, riders.update(rid, mid, name, phone, active));
      });

  p.owner_get(base + "/([^/]+)/activity",
              [&p](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                http::reply(res, activity(p, rid, req.matches[2].str(), req));
              });
}

}  // namespace kuvari::local_platform::routes
