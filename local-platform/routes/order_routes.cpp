// Orders of a restaurant: the day's list, counter orders, status changes and cancellation.
#include "local-platform/http/entity_tag.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/order_body.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

void register_order_routes(Context& p) {
  // Capture group 1 is the restaurant id passed as rid; the status and cancel routes read the
  // order id from group 2.
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/orders)";
  auto& orders = p.stores().orders;
  p.owner_get(base, [&orders](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
    // Without a status query parameter the filter is an empty string.
    auto text = orders.list_text(rid, req.get_param_value("status"));
    // Polled every few seconds: an unchanged list is revalidated by the client's cache, not sent again.
    const auto tag = entity_tag(text);
    // no-cache makes the client revalidate on every poll; the ETag is computed from the exact list
    // text, so any change in the list gives a new tag.
    res.set_header("Cache-Control", "no-cache");
    res.set_header("ETag", tag);
    // A matching If-None-Match returns 304 with no body.
    if (none_match_names(req.get_header_value("If-None-Match"), tag)) {
      res.status = 304;
      return;
    }
    res.set_content(text, "application/json; charset=utf-8");
  });
  p.owner_post(base, [&orders](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
    // Orders placed here are marked "counter" and answered with 201.
    http::reply(res, orders.create(rid, read_new_order(parse_object(req.body)), "counter"), 201);
  });
  p.owner_post(base + "/([^/]+)/status", [&orders](const httplib::Request& req, httplib::Response& res,
                                                   const std::string& rid) {
    auto body = parse_object(req.body);
    auto rider = opt_string(body, "motoboy_id", "motoboy", 64);
    // An empty motoboy_id is treated as absent, so both pass no rider to the store.
    if (rider && rider->empty()) rider.reset();
    http::reply(res, orders.change_status(rid, req.matches[2].str(), req_string(body, "status", "status", 20), rider));
  });
  p.owner_post(base + "/([^/]+)/cancel",
               [&orders](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                 auto body = parse_object(req.body);
                 // All three cancel fields are optional and default to empty strings; the store
                 // decides whether the confirmation and reason are acceptable.
                 http::reply(res, orders.cancel(rid, req.matches[2].str(),
                                                opt_string(body, "confirmation", "confirmação", 64).value_or(""),
                                                opt_string(body, "reason", "motivo", 40).value_or(""),
                                                opt_string(body, "note", "descrição", 2000).value_or("")));
               });
}

}  // namespace kuvari::local_platform::routes
