/*
 * Builds each store once over a shared database and clock and hands later stores references to
 * earlier ones, so that orders, for example, reach restaurant, status, profile and dish data.
 */
#pragma once
// Every store of the platform over one database and one clock, wired to each other.
#include <filesystem>

#include "local-platform/store/customer_store.h"
#include "local-platform/store/dish_store.h"
#include "local-platform/store/media_store.h"
#include "local-platform/store/order_store.h"
#include "local-platform/store/profile_store.h"
#include "local-platform/store/restaurant_store.h"
#include "local-platform/store/rider_store.h"
#include "local-platform/store/status_store.h"

namespace kuvari::local_platform::store {

struct Stores {
  Stores(Db& db, const domain::Clock& clock, const std::filesystem::path& media_dir, std::int64_t media_quota_bytes)
      : status(db, clock),
        restaurants(db, clock, status),
        media(db, clock, media_dir, media_quota_bytes),
        profiles(db, clock, status, media),
        dishes(db, clock, media),
        orders(db, clock, restaurants, status, profiles, dishes),
        riders(db, clock, orders),
        customers(db, clock) {}

  // Members are initialized in declaration order, not initializer-list order, so each store must
  // be declared after the stores it receives; moving one earlier would pass a reference to an
  // unconstructed member.
  StatusStore status;
  RestaurantStore restaurants;
  MediaStore media;
  ProfileStore profiles;
  DishStore dishes;
  OrderStore orders;
  RiderStore riders;
  CustomerStore customers;
};

}  // namespace kuvari::local_platform::store
