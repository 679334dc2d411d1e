#pragma once
// A thread's run loop: framework callbacks, and work handed to the thread.
// The owner runs it in bounded slices. Waiting for a completion runs the
// callbacks only, so handed-off work never starts inside another's wait.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>

#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform {

using Seconds = std::chrono::duration<double>;

class RunLoop final : public CallbackQueue {
 public:
  enum class Mode { callbacks, callbacks_and_work };

  RunLoop() = default;
  ~RunLoop() override;
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  void post(std::function<void()> callback) override;
  void post_work(std::function<void()> work);
  // Waits at most `limit` for something to run in `mode`, then runs what is
  // queued so far: the callbacks first, then (in callbacks_and_work) the work.
  // A callback that throws is reported on stderr; the rest still run.
  void run_once(Seconds limit, Mode mode = Mode::callbacks);

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> callbacks_;
  std::deque<std::function<void()>> work_;
};

}  // namespace kuvari::printing::bluetooth::platform
