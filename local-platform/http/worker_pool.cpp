/*
 * Runs jobs on a fixed set of threads fed from a bounded queue guarded by one mutex. submit
 * refuses a job once stop has begun or when the queue is full. A job is counted in running_ while
 * it runs, and stop waits on that count. stop drops jobs still queued, wakes every worker, waits
 * up to the grace period for running jobs, and returns how many are still running. The destructor
 * stops with no grace, then joins the threads, so it still waits for running jobs to end.
 */
#include "local-platform/http/worker_pool.h"

namespace kuvari::local_platform::http {

WorkerPool::WorkerPool(std::size_t threads, std::size_t max_queued) : max_queued_(max_queued) {
  threads_.reserve(threads);
  // Workers capture this and start at once, so the pool must not move once built.
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() {
  stop(std::chrono::milliseconds(0));
  for (auto& t : threads_) t.join();
}

bool WorkerPool::submit(Job job) {
  {
    std::lock_guard lock(mutex_);
    // The limit counts queued jobs only, not running ones; a max_queued of 0 refuses every job.
    if (stopping_ || queue_.size() >= max_queued_) return false;
    queue_.push_back(std::move(job));
  }
  // Notified after the lock is released, so the woken worker does not block on the mutex.
  wake_.notify_one();
  return true;
}

std::size_t WorkerPool::stop(std::chrono::milliseconds grace) {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  queue_.clear();
  wake_.notify_all();
  // Returns 0 when every running job finished within grace, else the count still running at the
  // deadline.
  idle_.wait_for(lock, grace, [this] { return running_ == 0; });
  return running_;
}

void WorkerPool::work() {
  while (true) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Reached with an empty queue only after stop, which clears the queue, so the worker exits.
      if (queue_.empty()) return;
      job = std::move(queue_.front());
      queue_.pop_front();
      ++running_;
    }
    // Runs outside the lock so other workers and submit are not held up.
    job();
    std::lock_guard lock(mutex_);
    // The last job to finish wakes stop, which is waiting for running_ to reach 0.
    if (--running_ == 0) idle_.notify_all();
  }
}

}  // namespace kuvari::local_platform::http
