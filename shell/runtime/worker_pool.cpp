/*
 * submit queues a task and either wakes an idle worker or starts a new thread. Each worker pulls
 * tasks from the shared queue under one mutex. A worker that waits kIdleRetirement with no work
 * moves its own std::thread from threads_ to retired_, and a later submit or the destructor joins
 * it. idle_ counts the workers waiting on wake_, and submit uses it to decide whether a new thread
 * is needed.
 */
#include "shell/runtime/worker_pool.h"

#include <fmt/format.h>

#include <chrono>
#include <system_error>

namespace kuvari::shell {
namespace {

constexpr auto kIdleRetirement = std::chrono::seconds(10);

std::thread start_std_thread(std::function<void()> body) {
  return std::thread(std::move(body));
}

}  // namespace

// A ceiling of 0 becomes 1 so tasks can still run; an empty starter falls back to a plain
// std::thread.
WorkerPool::WorkerPool(std::size_t max_threads, ThreadStarter start_thread)
    : max_threads_(max_threads == 0 ? 1 : max_threads),
      start_thread_(start_thread ? std::move(start_thread) : ThreadStarter(start_std_thread)) {}

WorkerPool::~WorkerPool() {
  // Threads are moved out under the lock and joined after it is released, because workers need
  // mutex_ to finish and exit.
  Threads running;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    wake_.notify_all();
    running.splice(running.end(), threads_);
    running.splice(running.end(), retired_);
  }
  // Workers still running finish the queue; none touches `threads_` once stopping.
  for (auto& thread : running) thread.join();
}

Result<void> WorkerPool::submit(std::function<void()> task) {
  join_retired();
  std::lock_guard lock(mutex_);
  if (stopping_) return fail("task failed: the application is closing");
  queue_.push_back(std::move(task));
  // Example: with 2 idle workers, a queue of 1 or 2 is covered by waking one; a third queued task
  // starts a new thread unless the ceiling is reached.
  if (queue_.size() <= idle_ || threads_.size() >= max_threads_) {
    wake_.notify_one();
    return {};
  }
  if (auto added = add_thread(); !added) {
    // Removes the task again, so a failed submit leaves nothing queued that could run later.
    queue_.pop_back();
    return added;
  }
  return {};
}

// Called with the lock held.
Result<void> WorkerPool::add_thread() {
  // The list node is created first so the worker gets its own iterator; std::list iterators stay
  // valid while other nodes are added or spliced.
  threads_.emplace_back();
  auto self = std::prev(threads_.end());
  try {
    *self = start_thread_([this, self] { run_worker(self); });
  } catch (const std::system_error& e) {
    threads_.erase(self);
    return fail(fmt::format("task failed: could not start a thread ({})", e.what()));
  }
  return {};
}

void WorkerPool::run_worker(Threads::iterator self) {
  std::unique_lock lock(mutex_);
  while (true) {
    ++idle_;
    // Returns false only on a timeout with the predicate still false; that is the retirement case.
    const bool woke = wake_.wait_for(lock, kIdleRetirement, [this] { return stopping_ || !queue_.empty(); });
    --idle_;
    if (queue_.empty()) {
      if (stopping_) return;  // the destructor joins this thread
      if (!woke) break;
      continue;
    }
    auto task = std::move(queue_.front());
    queue_.pop_front();
    lock.unlock();
    task();
    task = nullptr;  // captured state goes while the pool is alive
    lock.lock();
  }
  // Retiring: the next submit (or the destructor) joins this thread.
  retired_.splice(retired_.end(), threads_, self);
}

// Joins outside the lock, since a retiring thread must release mutex_ before it can exit.
void WorkerPool::join_retired() {
  Threads done;
  {
    std::lock_guard lock(mutex_);
    done.swap(retired_);
  }
  for (auto& thread : done) thread.join();
}

}  // namespace kuvari::shell
