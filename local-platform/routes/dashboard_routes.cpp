// The dashboard figures of a restaurant.
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"
#include "local-platform/store/dashboard.h"

namespace kuvari::local_platform::routes {

void register_dashboard_routes(Context& p) {
  p.owner_get(R"(/v1/admin/restaurants/([^/]+)/dashboard)",
              [&p](const httplib::Request&, httplib::Response& res, const std::string& rid) {
                // The figures use the restaurant's time zone and the platform clock, so day and
                // month edges follow the restaurant's local time.
                auto zone = p.stores().restaurants.time_zone(rid);
                http::reply(res, store::dashboard_summary(p.db(), rid, zone, p.now()));
              });
}

}  // namespace kuvari::local_platform::routes
