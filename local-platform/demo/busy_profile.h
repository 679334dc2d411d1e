#pragma once
// A busy restaurant for load and responsiveness checks: the demo account with 600 orders today,
// 200 dishes with groups and photos and 40 riders.
#include <optional>
#include <string>

#include "local-platform/demo/demo_data.h"

namespace kuvari::local_platform::demo {

struct BusyCounts {
  int dishes = 200;
  int riders = 40;
  int orders_today = 600;
};

// Seeds only an empty data folder, as seed_demo does; returns the demo restaurant's id.
std::optional<std::string> seed_busy(Platform& p, const DemoOptions& options, const BusyCounts& counts = {});

}  // namespace kuvari::local_platform::demo
