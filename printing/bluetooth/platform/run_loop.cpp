#include "printing/bluetooth/platform/run_loop.h"

#include <cstdio>
#include <exception>

namespace kuvari::printing::bluetooth::platform {
namespace {

// One failing callback must not take the others, or the thread, with it.
void run_contained(std::function<void()>& task) noexcept {
  try {
    task();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "[bluetooth] run-loop callback failed: %s\n", error.what());
  } catch (...) {
    std::fprintf(stderr, "[bluetooth] run-loop callback failed\n");
  }
}

}  // namespace

RunLoop::~RunLoop() {
  // A queued callback may own the last reference to a channel, whose watcher thread can still post here
  // while the channel is destroyed: drop them while the loop is whole, until none is left.
  for (;;) {
    std::deque<std::function<void()>> callbacks;
    std::deque<std::function<void()>> work;
    {
      std::lock_guard lock(mutex_);
      if (callbacks_.empty() && work_.empty()) return;
      callbacks.swap(callbacks_);
      work.swap(work_);
    }
  }
}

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
  for (auto& callback : callbacks) run_contained(callback);
  for (auto& task : work) run_contained(task);
}

}  // namespace kuvari::printing::bluetooth::platform
