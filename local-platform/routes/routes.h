#pragma once
// Each resource registers its own routes on the platform.
namespace kuvari::local_platform {
class Platform;
}

namespace kuvari::local_platform::routes {

void register_auth_routes(Platform& p);
void register_restaurant_routes(Platform& p);
void register_profile_routes(Platform& p);
void register_status_routes(Platform& p);
void register_order_routes(Platform& p);
void register_dish_routes(Platform& p);
void register_media_routes(Platform& p);
void register_rider_routes(Platform& p);
void register_customer_routes(Platform& p);
void register_dashboard_routes(Platform& p);
void register_dev_routes(Platform& p);
void register_postal_code_routes(Platform& p);

}  // namespace kuvari::local_platform::routes
