#include "shell/runtime/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <system_error>
#include <thread>

namespace kuvari::shell {
namespace {

using namespace std::chrono_literals;

// A gate the test opens; tasks block on it.
struct Gate {
  std::promise<void> opened;
  std::shared_future<void> wait = opened.get_future().share();
  void open() { opened.set_value(); }
};

TEST(WorkerPool, QuickTaskDoesNotWaitBehindSlowOnes) {
  WorkerPool pool;
  // One finished task leaves an idle thread behind, the case where a burst
  // used to pile up on that one thread.
  std::promise<void> warmed;
  ASSERT_TRUE(pool.submit([&] { warmed.set_value(); }));
  warmed.get_future().wait();
  std::this_thread::sleep_for(50ms);

  Gate gate;
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(pool.submit([wait = gate.wait] { wait.wait(); }));
  std::promise<void> quick;
  ASSERT_TRUE(pool.submit([&] { quick.set_value(); }));
  // Generous: it only has to prove the quick task did not wait for the gate.
  const auto status = quick.get_future().wait_for(20s);
  gate.open();
  EXPECT_EQ(status, std::future_status::ready);
}

TEST(WorkerPool, TasksBeyondTheCeilingRunWhenAThreadFrees) {
  std::atomic<int> ran{0};
  Gate gate;
  {
    WorkerPool pool(2);
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(pool.submit([wait = gate.wait] { wait.wait(); }));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pool.submit([&ran] { ++ran; }));
    gate.open();
  }  // destruction runs what is queued and joins
  EXPECT_EQ(ran.load(), 5);
}

TEST(WorkerPool, DestructionWaitsForRunningTasks) {
  std::atomic<bool> finished{false};
  Gate gate;
  std::promise<void> started;
  auto pool = std::make_unique<WorkerPool>();
  ASSERT_TRUE(pool->submit([&] {
    started.set_value();
    gate.wait.wait();
    finished = true;
  }));
  started.get_future().wait();
  auto destroyed = std::async(std::launch::async, [&] { pool.reset(); });
  EXPECT_EQ(destroyed.wait_for(100ms), std::future_status::timeout);
  gate.open();
  destroyed.get();
  EXPECT_TRUE(finished.load());
}

TEST(WorkerPool, ThreadStartFailureIsAnError) {
  bool ran = false;
  WorkerPool pool(4, [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  auto submitted = pool.submit([&] { ran = true; });
  ASSERT_FALSE(submitted);
  EXPECT_TRUE(submitted.error().starts_with("task failed: could not start a thread")) << submitted.error();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kuvari::shell
