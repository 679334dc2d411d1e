#pragma once
// Blocking worker pool: command bodies run here, never on the GTK main loop.
// Every task starts at once on an idle or a new thread, up to a ceiling;
// beyond it tasks wait for a thread. Idle threads retire after a while.
// Destruction runs what was queued and joins every thread.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <mutex>
#include <thread>

#include "base/result.h"

namespace kuvari::shell {

class WorkerPool {
 public:
  // Starts a thread running its argument; throws std::system_error on failure.
  using ThreadStarter = std::function<std::thread(std::function<void()>)>;

  explicit WorkerPool(std::size_t max_threads = 64, ThreadStarter start_thread = {});
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Fails, without running the task, when no thread can take it.
  Result<void> submit(std::function<void()> task);

 private:
  using Threads = std::list<std::thread>;

  Result<void> add_thread();
  void run_worker(Threads::iterator self);
  void join_retired();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  Threads threads_;
  Threads retired_;
  std::size_t max_threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
  ThreadStarter start_thread_;
};

}  // namespace kuvari::shell
