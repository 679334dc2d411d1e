#pragma once
// Reading an order body (counter and storefront) into the record the order store places.
#include "base/result.h"
#include "local-platform/store/order_store.h"

namespace kuvari::local_platform::routes {

// Fails with the readers' 400 ("Campo … inválido.") on a field of the wrong shape.
store::NewOrder read_new_order(const Json& body);

}  // namespace kuvari::local_platform::routes
