// Development tools, reachable from this machine only: the mail outbox and the storefront simulation.
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/order_body.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

void register_dev_routes(Context& p) {
  p.get("/__dev/outbox", [&p](const httplib::Request& req, httplib::Response& res) {
    http::reply(res, p.outbox().list(req.get_param_value("to")));
  });

  // Places an order as a storefront customer would; no sign-in needed.
  p.post("/__dev/storefront/orders", [&p](const httplib::Request& req, httplib::Response& res) {
    auto body = http::parse_object(req.body);
    auto rid = http::req_string(body, "restaurant_id", "restaurante", 64);
    if (!p.stores().restaurants.exists(rid)) throw http::not_found("Restaurante não encontrado.");
    http::reply(res, p.stores().orders.create(rid, read_new_order(body), "storefront"), 201);
  });
}

}  // namespace kuvari::local_platform::routes
