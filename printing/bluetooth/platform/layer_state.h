#pragma once
// What the platform layer's parts share: the installed framework and timings, the discovered list,
// the inquiry and the current channel with what its far end sent. Process-wide and never destroyed
// (the worker may still run at exit); touched only under its lock, never held across a wait.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "printing/bluetooth/platform/framework.h"
#include "printing/bluetooth/platform/platform_layer.h"

namespace kuvari::printing::bluetooth::platform::layer {

struct SharedState {
  std::mutex mutex;
  std::shared_ptr<Framework> framework;  // the default one is created on first use
  Timings timings;
  std::optional<std::vector<DevicePtr>> discovered;
  std::unique_ptr<Inquiry> inquiry;
  std::uint64_t scan_generation = 0;  // found-device reports of older scans are dropped
  std::shared_ptr<RfcommChannel> current;
  std::vector<std::uint8_t> inbox;  // what the current channel's far end sent, not yet taken
};

// A printer that keeps talking must not grow the inbox without end.
inline constexpr std::size_t kInboxLimit = 256;

SharedState& shared();
std::shared_ptr<Framework> framework();
Timings timings();
std::shared_ptr<RfcommChannel> current_channel();
std::shared_ptr<RfcommChannel> take_current_channel();

}  // namespace kuvari::printing::bluetooth::platform::layer
