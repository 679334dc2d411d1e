#pragma once
// Dishes with their ingredients, exclusive choice groups and add-on groups.
#include <optional>
#include <string>

#include "base/result.h"

namespace kuvari::local_platform {
class Platform;
}

namespace kuvari::local_platform::routes {

Json list_dishes(Platform& p, const std::string& restaurant_id);
std::optional<Json> find_dish(Platform& p, const std::string& restaurant_id, const std::string& dish_id);
Json create_dish(Platform& p, const std::string& restaurant_id, const Json& body);
Json update_dish(Platform& p, const std::string& restaurant_id, const std::string& dish_id, const Json& body);
void delete_dish(Platform& p, const std::string& restaurant_id, const std::string& dish_id);

// True when an entry (dish, group, option) is offered now.
bool offered(const Json& entry, const std::string& now_iso);

}  // namespace kuvari::local_platform::routes
