#pragma once
// The threads that run handlers. They never wait on a client: requests reach them whole and their answers
// leave through the front. A stop waits for running handlers only up to a deadline.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace kuvari::local_platform::http {

class WorkerPool {
 public:
  using Job = std::function<void()>;
  WorkerPool(std::size_t threads, std::size_t max_queued);
  // Joins every thread, however long their handlers take: call stop() first.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // False when the queue already holds max_queued jobs (or the pool stopped): the caller answers 503.
  bool submit(Job job);
  // Drops queued jobs, then waits up to grace for running ones. Returns how many were still running.
  std::size_t stop(std::chrono::milliseconds grace);

 private:
  void work();

  std::size_t max_queued_;
  std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> queue_;
  std::size_t running_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace kuvari::local_platform::http
