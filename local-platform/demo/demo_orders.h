#pragma once
// Places a storefront order every few seconds so the orders board has arrivals.
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace kuvari::local_platform {
class Platform;
}

namespace kuvari::local_platform::demo {

class DemoOrders {
 public:
  DemoOrders(Platform& p, std::string restaurant_id, int every_seconds);
  ~DemoOrders();
  DemoOrders(const DemoOrders&) = delete;
  DemoOrders& operator=(const DemoOrders&) = delete;

 private:
  void loop();
  Platform& p_;
  std::string rid_;
  int every_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace kuvari::local_platform::demo
