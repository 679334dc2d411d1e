#pragma once
// Reading a dish body: the dish with its ingredients, exclusive choice groups and add-on groups.
#include <set>
#include <string>

#include "base/result.h"

namespace kuvari::local_platform::routes {

// Applies the fields present in body onto dish (a full record). Uploads that the body gives the dish are
// added to fresh_images; saved images are kept only where the dish already had them.
void apply_dish_body(const Json& body, Json& dish, bool creating, std::set<std::string>& fresh_images);

}  // namespace kuvari::local_platform::routes
