#pragma once
// Monthly figures of a restaurant computed from its stored orders.
#include <string>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

Json dashboard_summary(store::Db& db, const std::string& restaurant_id, const std::string& time_zone,
                       domain::TimePoint now);

}  // namespace kuvari::local_platform::store
