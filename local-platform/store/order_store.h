#pragma once
// Orders: placing one (counter or storefront), listing the day, moving through statuses, cancelling.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/dish_store.h"
#include "local-platform/store/profile_store.h"
#include "local-platform/store/restaurant_store.h"
#include "local-platform/store/sqlite.h"
#include "local-platform/store/status_store.h"

namespace kuvari::local_platform::store {

// An order as the caller asked for it; prices, names and availability come from the menu when it is placed.
struct NewOrderAddon {
  std::string option_id;
  std::int64_t quantity = 0;
};

struct NewOrderLine {
  std::string dish_id;
  std::int64_t quantity = 1;
  std::string note;
  std::vector<std::string> choice_option_ids;
  std::vector<NewOrderAddon> addons;
};

struct NewOrder {
  std::string customer_name, customer_phone, customer_address, customer_neighborhood, customer_city;
  std::string payment_method_code;
  std::optional<std::int64_t> change_cents;  // read for cash payments only
  std::vector<NewOrderLine> items;
};

class OrderStore {
 public:
  OrderStore(Db& db, domain::Clock clock, RestaurantStore& restaurants, StatusStore& status, ProfileStore& profiles,
             DishStore& dishes)
      : db_(db),
        clock_(std::move(clock)),
        restaurants_(restaurants),
        status_(status),
        profiles_(profiles),
        dishes_(dishes) {}

  // Places an order; source is "counter" or "storefront".
  Json create(const std::string& restaurant_id, const NewOrder& order, const std::string& source);
  // The day's orders (local day of the restaurant) and older ones still in progress, newest first.
  Json list(const std::string& restaurant_id, const std::string& status_filter);
  // The same list as JSON text, answered from a cache until stored data changes.
  std::string list_text(const std::string& restaurant_id, const std::string& status_filter);
  // One step forward; a change that lost a race with another answers 409.
  Json change_status(const std::string& restaurant_id, const std::string& order_id, const std::string& status,
                     const std::optional<std::string>& motoboy_id);
  Json cancel(const std::string& restaurant_id, const std::string& order_id, const std::string& confirmation,
              const std::string& reason, const std::string& note);
  Json one(const std::string& restaurant_id, const std::string& order_id);
  // Orders matching a fixed WHERE clause (placeholders bound from params), with items and rider.
  Json query(const std::string& where_sql, const std::vector<Value>& params,
             const std::string& tail_sql = "ORDER BY o.created_ms DESC, o.number DESC");

 private:
  Db& db_;
  domain::Clock clock_;
  RestaurantStore& restaurants_;
  StatusStore& status_;
  ProfileStore& profiles_;
  DishStore& dishes_;
};

// Called after every change of stored data; cached answers made before it are not used again.
void note_data_changed();

std::string format_brl(std::int64_t cents);  // R$ 1.234,50

}  // namespace kuvari::local_platform::store
