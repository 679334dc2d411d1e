#pragma once
// A demonstration restaurant with a menu, riders, customers and ninety days of orders.
#include <optional>
#include <string>

namespace kuvari::local_platform {
class Platform;
}

namespace kuvari::local_platform::demo {

struct DemoOptions {
  std::string email = "demo@kuvari.local";
  std::string password = "kuvari-demo";
};

// Seeds only an empty data folder; returns the demo restaurant's id (also when it already existed).
std::optional<std::string> seed_demo(Platform& p, const DemoOptions& options);

// A storefront order body with random dishes of the restaurant.
std::string random_order_body(Platform& p, const std::string& restaurant_id);

}  // namespace kuvari::local_platform::demo
