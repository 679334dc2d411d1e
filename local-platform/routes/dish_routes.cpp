// The menu: list, create, update and delete dishes.
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/dish_store.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

void register_dish_routes(Platform& p) {
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/dishes)";
  p.get(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    Platform::reply(res, list_dishes(p, rid));
  });
  p.post(base, [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    Platform::reply(res, create_dish(p, rid, http::parse_object(req.body)), 201);
  });
  p.put(base + "/([^/]+)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    Platform::reply(res, update_dish(p, rid, req.matches[2].str(), http::parse_object(req.body)));
  });
  p.del(base + "/([^/]+)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    delete_dish(p, rid, req.matches[2].str());
    res.status = 204;
  });
}

}  // namespace kuvari::local_platform::routes
