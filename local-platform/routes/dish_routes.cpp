// The menu: list, create, update and delete dishes.
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/dish_body.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

// Every path here starts with the restaurant capture group; on the item routes, the second group
// is the dish id.
void register_dish_routes(Context& p) {
  const std::string base = R"(/v1/admin/restaurants/([^/]+)/dishes)";
  auto& dishes = p.stores().dishes;
  p.owner_get(base, [&dishes](const httplib::Request&, httplib::Response& res, const std::string& rid) {
    http::reply(res, dishes.list(rid));
  });
  p.owner_post(base, [&dishes](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
    // Create starts from the store's blank record for this restaurant, and creating=true makes the
    // body supply the name, category and price.
    auto dish = dishes.blank(rid);
    std::set<std::string> fresh;
    // fresh collects the upload keys that the body attaches, and the store receives them together
    // with the dish.
    apply_dish_body(http::parse_object(req.body), dish, true, fresh);
    http::reply(res, dishes.create(rid, dish, fresh), 201);
  });
  p.owner_put(base + "/([^/]+)",
              [&dishes](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                // A dish not found under this restaurant gives a 404 before the body is parsed.
                auto dish = dishes.find(rid, req.matches[2].str());
                if (!dish) throw http::not_found("Prato não encontrado.");
                std::set<std::string> fresh;
                // The record from the store is changed in place, so fields the body leaves out
                // keep their saved values.
                apply_dish_body(http::parse_object(req.body), *dish, false, fresh);
                http::reply(res, dishes.update(rid, *dish, fresh));
              });
  p.owner_del(base + "/([^/]+)",
              [&dishes](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                dishes.remove(rid, req.matches[2].str());
                // Replies 204 with an empty body once remove returns.
                res.status = 204;
              });
}

}  // namespace kuvari::local_platform::routes
