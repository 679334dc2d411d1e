#include "printing/bluetooth/platform/run_loop.h"

namespace kuvari::printing::bluetooth::platform {

void RunLoop::post(std::function<void()> callback) {
  {
    std::lock_guard lock(mutex_);
    callbacks_.push_back(std::move(callback));
  }
  wake_.notify_all();
}

void RunLoop::post_work(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    work_.push_back(std::move(work));
  }
  wake_.notify_all();
}

void RunLoop::run_once(Seconds limit, Mode mode) {
  const bool with_work = mode == Mode::callbacks_and_work;
  std::deque<std::function<void()>> callbacks;
  std::deque<std::function<void()>> work;
  {
    std::unique_lock lock(mutex_);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit);
    wake_.wait_until(lock, deadline, [&] { return !callbacks_.empty() || (with_work && !work_.empty()); });
    callbacks.swap(callbacks_);
    if (with_work) work.swap(work_);
  }
  // Run unlocked: they may post more.
  for (auto& callback : callbacks) callback();
  for (auto& task : work) task();
}

}  // namespace kuvari::printing::bluetooth::platform
