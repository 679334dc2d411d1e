/*
 * Declares one registration function per resource, each taking the shared Context by reference;
 * the status routes show the pattern, adding handlers with owner_post and reading stores() from
 * it.
 */
#pragma once
// Each resource registers its own routes on the platform.
namespace kuvari::local_platform::routes {

class Context;

void register_auth_routes(Context& p);
void register_restaurant_routes(Context& p);
void register_profile_routes(Context& p);
void register_status_routes(Context& p);
void register_order_routes(Context& p);
void register_dish_routes(Context& p);
void register_media_routes(Context& p);
void register_rider_routes(Context& p);
void register_customer_routes(Context& p);
void register_dashboard_routes(Context& p);
void register_dev_routes(Context& p);
void register_postal_code_routes(Context& p);

}  // namespace kuvari::local_platform::routes
