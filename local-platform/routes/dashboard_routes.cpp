// The dashboard figures of a restaurant.
#include "local-platform/http/server.h"
#include "local-platform/routes/dashboard.h"
#include "local-platform/routes/restaurant_store.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

void register_dashboard_routes(Platform& p) {
  p.get(R"(/v1/admin/restaurants/([^/]+)/dashboard)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    Platform::reply(res, dashboard_summary(p.db(), rid, restaurant_time_zone(p.db(), rid), p.now()));
  });
}

}  // namespace kuvari::local_platform::routes
