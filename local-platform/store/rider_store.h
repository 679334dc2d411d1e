#pragma once
// Delivery riders: registration, activation, delivery counts and per-period activity.
#include <string>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/order_store.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

struct RiderPeriod {
  std::string from, to;  // local dates, inclusive
  int year = 0, month = 0;
  bool custom = false;
};

class RiderStore {
 public:
  RiderStore(Db& db, domain::Clock clock, OrderStore& orders) : db_(db), clock_(std::move(clock)), orders_(orders) {}

  Json list(const std::string& restaurant_id, bool only_active);
  // Each rider with its delivered and in-delivery counts.
  Json stats(const std::string& restaurant_id);
  Json find(const std::string& restaurant_id, const std::string& rider_id);
  // A phone already used in the restaurant answers 409.
  Json create(const std::string& restaurant_id, const std::string& name, const std::string& phone);
  Json update(const std::string& restaurant_id, const std::string& rider_id, const std::string& name,
              const std::string& phone, bool active);
  // The period's delivered orders (one page), the ones in delivery and the year's months.
  Json activity(const std::string& restaurant_id, const std::string& rider_id, const RiderPeriod& period, int page,
                int page_size);

 private:
  void save(const std::string& sql, const std::vector<Value>& params);

  Db& db_;
  domain::Clock clock_;
  OrderStore& orders_;
};

}  // namespace kuvari::local_platform::store
