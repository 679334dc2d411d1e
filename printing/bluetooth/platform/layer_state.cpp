/*
 * Hands the platform layer's parts locked access to its one shared state: the framework, made by
 * make_default_framework on first use, the timings, and the current channel.
 */
#include "printing/bluetooth/platform/layer_state.h"

#include <utility>

namespace kuvari::printing::bluetooth::platform::layer {

// Process-wide and never destroyed: the worker may still run at exit.
SharedState& shared() {
  static auto* state = new SharedState;
  return *state;
}

std::shared_ptr<Framework> framework() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (!s.framework) s.framework = make_default_framework();
  return s.framework;
}

Timings timings() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  return s.timings;
}

std::shared_ptr<RfcommChannel> current_channel() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  return s.current;
}

std::shared_ptr<RfcommChannel> take_current_channel() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  // Reading and clearing under one lock means two callers never both take the same channel.
  return std::exchange(s.current, nullptr);
}

}  // namespace kuvari::printing::bluetooth::platform::layer
