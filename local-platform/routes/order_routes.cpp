// Orders of a restaurant: the day's list, counter orders, status changes and cancellation.
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/order_store.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

void register_order_routes(Platform& p) {
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/orders)";
  p.get(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    res.set_content(list_orders_text(p, rid, req.get_param_value("status")), "application/json; charset=utf-8");
  });
  p.post(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    Platform::reply(res, create_order(p, rid, parse_object(req.body), "counter"), 201);
  });
  p.post(base + "/([^/]+)/status", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    auto rider = opt_string(body, "motoboy_id", "motoboy", 64);
    if (rider && rider->empty()) rider.reset();
    Platform::reply(res,
                    change_order_status(p, rid, req.matches[2].str(), req_string(body, "status", "status", 20), rider));
  });
  p.post(base + "/([^/]+)/cancel", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    Platform::reply(res, cancel_order(p, rid, req.matches[2].str(),
                                      opt_string(body, "confirmation", "confirmação", 64).value_or(""),
                                      opt_string(body, "reason", "motivo", 40).value_or(""),
                                      opt_string(body, "note", "descrição", 2000).value_or("")));
  });
}

}  // namespace kuvari::local_platform::routes
