#pragma once
// The layer's one worker thread: it owns the run loop where the framework delivers its callbacks,
// and runs connect, disconnect and write. Every entry of the C face is guarded: nothing escapes it.
#include <algorithm>
#include <chrono>
#include <functional>
#include <semaphore>
#include <thread>
#include <utility>

#include "printing/bluetooth/platform/layer_state.h"
#include "printing/bluetooth/platform/run_loop.h"

namespace kuvari::printing::bluetooth::platform::layer {

struct Worker {
  RunLoop loop;
  std::thread::id id;
  std::binary_semaphore started{0};
};

// Started on first use; a start that throws leaves it unmade, and the next call tries again.
Worker& worker();

// The body's result, or `on_failure` when it throws.
template <class F>
int guarded(int on_failure, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    return on_failure;
  }
}

// Runs `block` on the worker and waits for its result; `on_failure` when it cannot.
int run_on_worker(std::function<int()> block, int on_failure) noexcept;

// Runs the worker's loop in slices until `condition` holds or `limit` passes.
template <class Condition>
bool wait_until(Condition&& condition, Seconds limit) {
  if (condition()) return true;
  const Seconds slice = timings().slice;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    worker().loop.run_once(std::min<Seconds>(slice, deadline - now));
    if (condition()) return true;
  }
}

}  // namespace kuvari::printing::bluetooth::platform::layer
