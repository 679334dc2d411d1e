#pragma once
// C++ side of the platform layer: which framework it drives and how long it
// waits. The C functions of kuvari_bt.h use whatever is installed here, or the
// platform's default framework on first use.
#include <functional>
#include <memory>

#include "printing/bluetooth/platform/framework.h"
#include "printing/bluetooth/platform/run_loop.h"

namespace kuvari::printing::bluetooth::platform {

struct Timings {
  Seconds slice{0.05};            // every wait runs the run loop in slices of this length
  Seconds worker_slice{1.0};      // idle worker
  Seconds baseband_wait{5.0};     // after open_connection
  Seconds sdp_wait{6.0};          // SDP completion
  Seconds rfcomm_open_wait{5.0};  // per channel
  // Past the time a framework's own open promised to give its outcome
  // (RfcommOpen::completes_within): the thread that reports it may be late.
  Seconds rfcomm_outcome_grace{1.0};
};

inline constexpr std::size_t kWriteChunk = 512;
inline constexpr std::size_t kMaxChannelsTried = 3;
// Linux keeps 15 bytes of a thread name: the kernel sees "kuvari.bluetoot".
inline constexpr const char* kWorkerThreadName = "kuvari.bluetooth";

// Replaces the framework and timings for the rest of the process, on the
// worker: the current channel is closed, the inquiry stopped and the
// discovered list forgotten.
void install_framework(std::shared_ptr<Framework> framework, Timings timings = {});

// Starts the worker's thread with the body it runs; the default starts a
// detached std::thread. Tests install one that fails. Only the first worker
// start that succeeds uses it.
using ThreadStarter = std::function<void(std::function<void()> body)>;
void set_thread_starter(ThreadStarter starter);

}  // namespace kuvari::printing::bluetooth::platform
