#pragma once
// Postal addresses sent by the panel (restaurant location, customers).
#include "base/result.h"

namespace kuvari::local_platform::routes {

// {cep, street, number, complement, neighborhood, city, state, country}; cep as 00000-000, state as UF.
Json read_address(const Json& o);

}  // namespace kuvari::local_platform::routes
