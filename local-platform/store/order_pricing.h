#pragma once
// Prices of an order's lines and its delivery fee, checked against the menu and the profile.
#include <cstdint>
#include <string>

#include "base/result.h"
#include "local-platform/store/dish_store.h"
#include "local-platform/store/order_store.h"

namespace kuvari::local_platform::store {

struct Line {
  Json item;
  std::int64_t line_total = 0, cost = 0;
};

// (dish price + chosen options' extra + add-on quantity × extra) × quantity, with every choice checked.
Line price_line(DishStore& dishes, const std::string& restaurant_id, const NewOrderLine& in, std::size_t index,
                const std::string& now_iso);
// The profile's fixed fee, or the fee of the customer's neighbourhood in zone mode.
std::int64_t delivery_fee(const Json& profile, const std::string& neighborhood, const std::string& city);

std::string lower_trim(const std::string& s);

}  // namespace kuvari::local_platform::store
