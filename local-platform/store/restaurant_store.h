#pragma once
// Restaurants and their owners as stored: creation, lookups, slugs and finishing a registration.
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"
#include "local-platform/store/status_store.h"

namespace kuvari::local_platform::store {

struct NewRestaurant {
  std::string owner_id, trade_name, email, phone, legal_name, cnpj;
  std::optional<std::string> slug;
  Json address = Json::object();
};

struct NewOwner {
  std::string auth_user_id, email, name, document, whatsapp;
};

struct Registration {
  std::string restaurant_id, owner_id;
  bool created = false;  // false when a repeated call found the restaurant it had made
};

// How many restaurants one account may have.
inline constexpr int kMaxRestaurantsPerOwner = 10;

class RestaurantStore {
 public:
  RestaurantStore(Db& db, domain::Clock clock, StatusStore& status)
      : db_(db), clock_(std::move(clock)), status_(status) {}

  std::string create(const NewRestaurant& r);
  bool exists(const std::string& restaurant_id);
  // The sign-in user who owns the restaurant; nullopt for an unknown restaurant.
  std::optional<std::string> owner_user_of(const std::string& restaurant_id);
  std::optional<std::string> owner_id_of(const std::string& auth_user_id);
  // {id, owner_id, trade_name, email, slug} of each restaurant of the owner, oldest first.
  Json summaries(const std::string& owner_id);
  std::string time_zone(const std::string& restaurant_id);

  bool slug_taken(const std::string& slug, const std::string& except_restaurant_id);
  std::string free_slug_for(const std::string& name);
  // {available, reason ("invalid", "reserved", "taken" or null), message}.
  Json slug_availability(const std::string& slug, const std::string& restaurant_id);
  // Throws 409 for a taken slug and 400 for a reserved or malformed one.
  void check_slug(const std::string& slug, const std::string& restaurant_id);

  // Owner, slug check and restaurant in one step: concurrent registrations see each other's result.
  Registration complete_registration(const NewOwner& owner, NewRestaurant r);

 private:
  std::string ensure_owner(const NewOwner& owner);

  Db& db_;
  domain::Clock clock_;
  StatusStore& status_;
};

}  // namespace kuvari::local_platform::store
