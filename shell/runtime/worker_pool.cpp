#include "shell/runtime/worker_pool.h"

#include <chrono>
#include <thread>

namespace kuvari::shell {

WorkerPool::WorkerPool(std::size_t max_threads) : max_threads_(max_threads == 0 ? 1 : max_threads) {}

WorkerPool::~WorkerPool() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  wake_.notify_all();
  drained_.wait(lock, [this] { return threads_ == 0; });
}

void WorkerPool::submit(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  queue_.push_back(std::move(task));
  if (idle_ == 0 && threads_ < max_threads_) {
    ++threads_;
    std::thread([this] { run_worker(); }).detach();
  } else {
    wake_.notify_one();
  }
}

void WorkerPool::run_worker() {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    bool woke = wake_.wait_for(lock, std::chrono::seconds(10), [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (!woke || (queue_.empty() && stopping_)) break;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    lock.lock();
  }
  --threads_;
  drained_.notify_all();
}

}  // namespace kuvari::shell
