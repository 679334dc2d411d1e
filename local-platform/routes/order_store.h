#pragma once
// Orders: placing one (counter or storefront), listing the day, moving through statuses, cancelling.
#include <optional>
#include <string>
#include <vector>

#include "local-platform/store/sqlite.h"
#include "base/result.h"

namespace kuvari::local_platform {
class Platform;
}

namespace kuvari::local_platform::routes {

// The body of "create an order"; source is "counter" or "storefront".
Json create_order(Platform& p, const std::string& restaurant_id, const Json& body, const std::string& source);
// The day's orders (local day of the restaurant) and older ones still in progress, newest first.
Json list_orders(Platform& p, const std::string& restaurant_id, const std::string& status_filter);
Json change_order_status(Platform& p, const std::string& restaurant_id, const std::string& order_id,
                         const std::string& status, const std::optional<std::string>& motoboy_id);
Json cancel_order(Platform& p, const std::string& restaurant_id, const std::string& order_id,
                  const std::string& confirmation, const std::string& reason, const std::string& note);

// The same list as JSON text, answered from a cache until stored data changes.
std::string list_orders_text(Platform& p, const std::string& restaurant_id, const std::string& status_filter);
// Called after every change of stored data; cached answers made before it are not used again.
void note_data_changed();

// Orders matching a fixed WHERE clause (placeholders bound from params), with items and rider.
Json query_orders(Platform& p, const std::string& where_sql, const std::vector<store::Value>& params,
                  const std::string& tail_sql = "ORDER BY o.created_ms DESC, o.number DESC");

std::string format_brl(std::int64_t cents);  // R$ 1.234,50

}  // namespace kuvari::local_platform::routes
