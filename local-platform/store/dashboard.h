#pragma once
// Monthly figures of a restaurant computed from its stored orders.
#include <string>

#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"
#include "base/result.h"

namespace kuvari::local_platform::store {

Json dashboard_summary(store::Db& db, const std::string& restaurant_id, const std::string& time_zone,
                       domain::TimePoint now);

}  // namespace kuvari::local_platform::store
