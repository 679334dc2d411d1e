#pragma once
// Whether a restaurant's store is open: the periodic re-evaluation and the operator's open/close.
#include <string>

#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

class StatusStore {
 public:
  StatusStore(Db& db, domain::Clock clock) : db_(db), clock_(std::move(clock)) {}

  // Drops limits that have passed and stores the recomputed is_open.
  void sync(const std::string& restaurant_id);
  // "ACTIVE" or "PAUSED", as the operator asked.
  void set(const std::string& restaurant_id, const std::string& status_code, const std::string& reason);

 private:
  Db& db_;
  domain::Clock clock_;
};

}  // namespace kuvari::local_platform::store
