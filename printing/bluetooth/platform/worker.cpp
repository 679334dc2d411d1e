#include "printing/bluetooth/platform/worker.h"

#include <pthread.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kuvari::printing::bluetooth::platform::layer {
namespace {

void name_this_thread() noexcept {
  // The kernel keeps at most 15 bytes of a thread name; no allocation on the
  // new thread, where nothing could catch its failure.
  char name[16] = {};
  std::memcpy(name, kWorkerThreadName, std::min(std::strlen(kWorkerThreadName), sizeof name - 1));
  ::pthread_setname_np(::pthread_self(), name);
}

ThreadStarter& thread_starter() {
  static auto* starter = new ThreadStarter([](std::function<void()> body) { std::thread(std::move(body)).detach(); });
  return *starter;
}

Worker* start_worker() {
  auto w = std::make_unique<Worker>();
  Worker* raw = w.get();
  thread_starter()([raw] {
    name_this_thread();
    raw->id = std::this_thread::get_id();
    raw->started.release();
    for (;;) raw->loop.run_once(timings().worker_slice, RunLoop::Mode::callbacks_and_work);
  });
  raw->started.acquire();
  return w.release();
}

}  // namespace

// A start that throws leaves the worker unmade, and the next call tries again.
Worker& worker() {
  static Worker* created = start_worker();
  return *created;
}

int run_on_worker(std::function<int()> block, int on_failure) noexcept {
  // Starting the worker and handing the block over allocate, and may fail.
  return guarded(on_failure, [&] {
    Worker& w = worker();
    if (std::this_thread::get_id() == w.id) return guarded(on_failure, block);
    struct Handoff {
      std::binary_semaphore done{0};
      int result = 0;
    };
    auto handoff = std::make_shared<Handoff>();
    w.loop.post_work([handoff, block = std::move(block), on_failure] {
      handoff->result = guarded(on_failure, block);
      handoff->done.release();
    });
    handoff->done.acquire();
    return handoff->result;
  });
}

}  // namespace kuvari::printing::bluetooth::platform::layer

namespace kuvari::printing::bluetooth::platform {

void set_thread_starter(ThreadStarter starter) {
  layer::thread_starter() = std::move(starter);
}

}  // namespace kuvari::printing::bluetooth::platform
