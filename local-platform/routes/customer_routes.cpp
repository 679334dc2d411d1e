// Customers registered at the counter, one per WhatsApp number in each restaurant.
#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/address.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

// Digits of a Brazilian WhatsApp without the country code.
std::string whatsapp_key(const std::string& text) {
  auto d = digits_of(text);
  if ((d.size() == 12 || d.size() == 13) && d.rfind("55", 0) == 0) d = d.substr(2);
  return d;
}

}  // namespace

void register_customer_routes(Platform& p) {
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/customers)";
  p.get(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    std::lock_guard lock(p.db().mutex());
    auto s = p.db().prepare(
        "SELECT id, name, whatsapp, address, created_at FROM customers WHERE restaurant_id = ? ORDER BY name COLLATE "
        "NOCASE, id");
    s.bind_all(rid);
    Json out = Json::array();
    while (s.step())
      out.push_back({{"id", s.text(0)},
                     {"name", s.text(1)},
                     {"whatsapp", s.text(2)},
                     {"address", Json::parse(s.text(3))},
                     {"created_at", s.text(4)}});
    Platform::reply(res, out);
  });

  p.post(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    auto name = req_string(body, "name", "nome", 120);
    auto whatsapp = req_string(body, "whatsapp", "WhatsApp", 30);
    auto key = whatsapp_key(whatsapp);
    if (key.size() != 10 && key.size() != 11) throw bad_request("Informe um WhatsApp válido.");
    auto address = read_address(body.value("address", Json::object()));
    auto id = auth::new_uuid();
    auto now = domain::iso_utc(p.now());
    std::lock_guard lock(p.db().mutex());
    auto exists = p.db().prepare("SELECT 1 FROM customers WHERE restaurant_id = ? AND whatsapp_digits = ?");
    exists.bind_all(rid, key);
    if (exists.step()) throw conflict("Já existe um cliente com este WhatsApp.");
    p.db().run(
        "INSERT INTO customers (id, restaurant_id, name, whatsapp, whatsapp_digits, address, created_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?)",
        id, rid, name, whatsapp, key, address.dump(), now);
    Platform::reply(
        res, {{"id", id}, {"name", name}, {"whatsapp", whatsapp}, {"address", address}, {"created_at", now}}, 201);
  });
}

}  // namespace kuvari::local_platform::routes
