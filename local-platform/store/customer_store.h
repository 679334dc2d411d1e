#pragma once
// Customers registered at the counter, one per WhatsApp number in each restaurant.
#include <string>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

struct NewCustomer {
  std::string name, whatsapp, whatsapp_key;  // the key: digits without the country code
  Json address = Json::object();
};

class CustomerStore {
 public:
  CustomerStore(Db& db, domain::Clock clock) : db_(db), clock_(std::move(clock)) {}

  Json list(const std::string& restaurant_id);
  // A WhatsApp number already used in the restaurant answers 409.
  Json create(const std::string& restaurant_id, const NewCustomer& c);

 private:
  Db& db_;
  domain::Clock clock_;
};

}  // namespace kuvari::local_platform::store
