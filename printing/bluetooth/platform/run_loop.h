#pragma once
// A thread's queue of callbacks, run in bounded slices by the thread that owns
// it (the worker's idle loop, or a wait for a completion).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform {

using Seconds = std::chrono::duration<double>;

class RunLoop final : public CallbackQueue {
 public:
  void post(std::function<void()> task) override;
  // Waits at most `limit` for work, then runs everything queued so far.
  void run_once(Seconds limit);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace kuvari::printing::bluetooth::platform
