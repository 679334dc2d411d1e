#pragma once
// Restaurants as stored: creation, the public profile record and the store status.
#include <optional>
#include <string>

#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"
#include "base/result.h"

namespace kuvari::local_platform::routes {

struct NewRestaurant {
  std::string owner_id, trade_name, email, phone, legal_name, cnpj;
  std::optional<std::string> slug;
  Json address = Json::object();
};

std::string create_restaurant(store::Db& db, const NewRestaurant& r, domain::TimePoint now);
Json profile_json(store::Db& db, const std::string& restaurant_id);
std::string restaurant_time_zone(store::Db& db, const std::string& restaurant_id);
bool slug_taken(store::Db& db, const std::string& slug, const std::string& except_restaurant_id);
std::string free_slug_for(store::Db& db, const std::string& name);
// Re-evaluates is_open and stores the result.
void sync_store_status(store::Db& db, const std::string& restaurant_id, domain::TimePoint now);
// Label of a payment code, empty for an unknown code.
std::string payment_label(const std::string& code);

}  // namespace kuvari::local_platform::routes

namespace kuvari::local_platform::routes {
// Throws 409 for a taken slug and 400 for a reserved or malformed one.
void check_slug_or_throw(store::Db& db, const std::string& slug, const std::string& restaurant_id);
}  // namespace kuvari::local_platform::routes
