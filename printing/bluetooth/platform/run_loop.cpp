#include "printing/bluetooth/platform/run_loop.h"

namespace kuvari::printing::bluetooth::platform {

void RunLoop::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  wake_.notify_all();
}

void RunLoop::run_once(Seconds limit) {
  std::deque<std::function<void()>> batch;
  {
    std::unique_lock lock(mutex_);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit);
    wake_.wait_until(lock, deadline, [&] { return !tasks_.empty(); });
    batch.swap(tasks_);
  }
  // Tasks run unlocked: they may post more work.
  for (auto& task : batch) task();
}

}  // namespace kuvari::printing::bluetooth::platform
