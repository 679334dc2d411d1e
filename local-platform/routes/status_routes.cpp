// Opening and closing the store for the rest of the day, and the periodic status sync.
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

void register_status_routes(Platform& p) {
  auto& stores = p.stores();
  p.post(R"(/v1/admin/restaurants/([^/]+)/status)", [&p, &stores](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    auto code = req_string(body, "status_code", "status", 10);
    if (code != "ACTIVE" && code != "PAUSED") throw bad_request("Status da loja deve ser ACTIVE ou PAUSED.");
    stores.status.set(rid, code, opt_string(body, "reason", "motivo", 300).value_or(""));
    Platform::reply(res, stores.profiles.get(rid));
  });

  p.post(R"(/v1/admin/restaurants/([^/]+)/status/sync)",
         [&p, &stores](const httplib::Request& req, httplib::Response& res) {
           auto rid = req.matches[1].str();
           p.require_restaurant(req, rid);
           stores.status.sync(rid);
           Platform::reply(res, stores.profiles.get(rid));
         });
}

}  // namespace kuvari::local_platform::routes
