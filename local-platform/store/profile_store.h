#pragma once
// The restaurant's public profile: reading it whole and saving each section.
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/store/media_store.h"
#include "local-platform/store/sqlite.h"
#include "local-platform/store/status_store.h"

namespace kuvari::local_platform::store {

// Label of a payment code, empty for an unknown code.
std::string payment_label(const std::string& code);

struct DeliveryRules {
  std::optional<std::int64_t> radius_meters;
  std::int64_t min_order_cents = 0;
  std::string fee_mode;
  std::int64_t fixed_fee_cents = 0;
  std::string estimated_time;
};

// Each save stores its section, re-evaluates the store status and answers the whole profile.
class ProfileStore {
 public:
  ProfileStore(Db& db, domain::Clock clock, StatusStore& status, MediaStore& media)
      : db_(db), clock_(std::move(clock)), status_(status), media_(media) {}

  Json get(const std::string& restaurant_id);
  Json save_about(const std::string& rid, const std::string& trade_name, const std::string& about);
  // A new logo from an upload of the restaurant, or none; the replaced image is deleted.
  Json save_logo(const std::string& rid, const std::optional<std::string>& storage_key);
  Json save_slug(const std::string& rid, const std::string& slug);
  Json save_location(const std::string& rid, const Json& address, const std::optional<std::string>& time_zone);
  Json save_payments(const std::string& rid, const Json& codes, const std::string& pix_key);
  Json save_segments(const std::string& rid, const Json& segments);
  Json save_hours(const std::string& rid, const Json& hours);
  Json save_delivery(const std::string& rid, const DeliveryRules& rules);
  Json save_neighborhoods(const std::string& rid, const Json& neighborhoods);

 private:
  template <class... Args>
  Json save(const std::string& rid, const std::string& set_sql, const Args&... args) {
    {
      std::lock_guard lock(db_.mutex());
      db_.run("UPDATE restaurants SET " + set_sql + ", updated_at = ? WHERE id = ?", args..., domain::iso_utc(clock_()),
              rid);
    }
    status_.sync(rid);
    return get(rid);
  }

  Db& db_;
  domain::Clock clock_;
  StatusStore& status_;
  MediaStore& media_;
};

}  // namespace kuvari::local_platform::store
