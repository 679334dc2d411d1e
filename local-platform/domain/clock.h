#pragma once
// The server's notion of "now"; tests inject a fixed instant.
#include <chrono>
#include <functional>

namespace kuvari::local_platform::domain {

using TimePoint = std::chrono::system_clock::time_point;
using Clock = std::function<TimePoint()>;

inline Clock system_clock() {
  return [] { return std::chrono::system_clock::now(); };
}

inline std::int64_t epoch_ms(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace kuvari::local_platform::domain
