// Customers registered at the counter, one per WhatsApp number in each restaurant.
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/address.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

// Digits of a Brazilian WhatsApp without the country code.
std::string whatsapp_key(const std::string& text) {
  // A leading 55 is dropped only when the digits number 12 or 13: 5511987654321 becomes
  // 11987654321, while a 10- or 11-digit number is kept as it is.
  auto d = digits_of(text);
  if ((d.size() == 12 || d.size() == 13) && d.rfind("55", 0) == 0) d = d.substr(2);
  return d;
}

}  // namespace

void register_customer_routes(Context& p) {
  // The capture group holds the restaurant id that owner_get checks and passes on as rid.
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/customers)";
  auto& customers = p.stores().customers;
  p.owner_get(base, [&customers](const httplib::Request&, httplib::Response& res, const std::string& rid) {
    http::reply(res, customers.list(rid));
  });

  p.owner_post(base, [&customers](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
    auto body = parse_object(req.body);
    store::NewCustomer c;
    c.name = req_string(body, "name", "nome", 120);
    c.whatsapp = req_string(body, "whatsapp", "WhatsApp", 30);
    c.whatsapp_key = whatsapp_key(c.whatsapp);
    // The key must have 10 or 11 digits, so a number that still has extra leading digits, or has
    // too few, gets a 400.
    if (c.whatsapp_key.size() != 10 && c.whatsapp_key.size() != 11) throw bad_request("Informe um WhatsApp válido.");
    // An address field that is missing is read as an empty object.
    c.address = read_address(body.value("address", Json::object()));
    http::reply(res, customers.create(rid, c), 201);
  });
}

}  // namespace kuvari::local_platform::routes
