/*
 * Runs a background thread that, every every_ seconds until destruction, builds a random
 * storefront order for one restaurant, creates it and logs its daily number and total.
 */
#include "local-platform/demo/demo_orders.h"

#include <fmt/format.h>

#include "local-platform/demo/demo_data.h"
#include "local-platform/http/errors.h"
#include "local-platform/platform.h"
#include "local-platform/routes/order_body.h"

namespace kuvari::local_platform::demo {

// A non-positive interval starts no thread, so the destructor's joinable check skips the join.
DemoOrders::DemoOrders(Platform& p, std::string rid, int every) : p_(p), rid_(std::move(rid)), every_(every) {
  if (every_ > 0) thread_ = std::thread([this] { loop(); });
}

DemoOrders::~DemoOrders() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  cv_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void DemoOrders::loop() {
  std::unique_lock lock(mutex_);
  // A timeout with stop_ still false places an order, and stop_ ends the loop. The lock stays held
  // during creation, so the destructor waits for an order in progress.
  while (!cv_.wait_for(lock, std::chrono::seconds(every_), [this] { return stop_; })) {
    try {
      auto order = p_.stores().orders.create(rid_, routes::read_new_order(Json::parse(random_order_body(p_, rid_))),
                                             "storefront");
      p_.log(fmt::format("[demo] novo pedido da vitrine #{} ({})", order["daily_number"].get<std::int64_t>(),
                         store::format_brl(order["total_cents"].get<std::int64_t>())));
    } catch (const std::exception& e) {
      p_.log(fmt::format("[demo] pedido da vitrine não criado: {}", e.what()));
    }
  }
}

}  // namespace kuvari::local_platform::demo
