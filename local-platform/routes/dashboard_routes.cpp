// The dashboard figures of a restaurant.
#include "local-platform/http/server.h"
#include "local-platform/routes/routes.h"
#include "local-platform/store/dashboard.h"

namespace kuvari::local_platform::routes {

void register_dashboard_routes(Platform& p) {
  p.get(R"(/v1/admin/restaurants/([^/]+)/dashboard)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto zone = p.stores().restaurants.time_zone(rid);
    Platform::reply(res, store::dashboard_summary(p.db(), rid, zone, p.now()));
  });
}

}  // namespace kuvari::local_platform::routes
