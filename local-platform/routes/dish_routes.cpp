// The menu: list, create, update and delete dishes.
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/dish_body.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

void register_dish_routes(Platform& p) {
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/dishes)";
  auto& dishes = p.stores().dishes;
  p.get(base, [&p, &dishes](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    Platform::reply(res, dishes.list(rid));
  });
  p.post(base, [&p, &dishes](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto dish = dishes.blank(rid);
    std::set<std::string> fresh;
    apply_dish_body(http::parse_object(req.body), dish, true, fresh);
    Platform::reply(res, dishes.create(rid, dish, fresh), 201);
  });
  p.put(base + "/([^/]+)", [&p, &dishes](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto dish = dishes.find(rid, req.matches[2].str());
    if (!dish) throw http::not_found("Prato não encontrado.");
    std::set<std::string> fresh;
    apply_dish_body(http::parse_object(req.body), *dish, false, fresh);
    Platform::reply(res, dishes.update(rid, *dish, fresh));
  });
  p.del(base + "/([^/]+)", [&p, &dishes](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    dishes.remove(rid, req.matches[2].str());
    res.status = 204;
  });
}

}  // namespace kuvari::local_platform::routes
