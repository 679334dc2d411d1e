// The platform layer over the installed Bluetooth framework: the C face and the framework's
// installation. Connect, disconnect and write run on one worker thread (worker.h), which owns the
// run loop where the framework delivers its callbacks; the other calls run on the caller's thread.
// The shared records (layer_state.h) are only touched under one lock, never held across a wait.
#include "printing/bluetooth/platform/kuvari_bt.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "printing/bluetooth/platform/channel.h"
#include "printing/bluetooth/platform/device_records.h"
#include "printing/bluetooth/platform/layer_state.h"
#include "printing/bluetooth/platform/platform_layer.h"
#include "printing/bluetooth/platform/worker.h"
#include "printing/common/printer_status.h"

namespace kuvari::printing::bluetooth::platform {

// Runs on the worker, so the swap cannot interleave with a connect or write. Under the lock it
// takes the channel and inquiry, resets the discovered list and bumps the generation so the old
// scan's reports are dropped. Stop and close then run outside the lock.
void install_framework(std::shared_ptr<Framework> replacement, Timings new_timings) {
  layer::run_on_worker(
      [&] {
        std::shared_ptr<RfcommChannel> channel;
        std::unique_ptr<Inquiry> inquiry;
        {
          auto& s = layer::shared();
          std::lock_guard lock(s.mutex);
          channel = std::exchange(s.current, nullptr);
          inquiry = std::move(s.inquiry);
          s.discovered.reset();
          ++s.scan_generation;
          s.framework = std::move(replacement);
          s.timings = new_timings;
        }
        if (inquiry) inquiry->stop();
        if (channel) channel->close_channel();
        return 0;
      },
      0);
}

}  // namespace kuvari::printing::bluetooth::platform

using namespace kuvari::printing::bluetooth::platform;
using namespace kuvari::printing::bluetooth::platform::layer;

extern "C" {

int kuvari_bt_adapter_powered(void) {
  return guarded(0, [] {
    // Gives 1 only when a controller exists and reports kPowerStateOn.
    auto state = framework()->host_controller_power_state();
    return state && *state == kPowerStateOn ? 1 : 0;
  });
}

int kuvari_bt_list_paired(kuvari_bt_device* out, int capacity) {
  // A bad buffer is rejected before the framework is touched.
  if (out == nullptr || capacity <= 0) return KUVARI_BT_ERR_INVALID;
  return guarded(KUVARI_BT_ERR_INVALID, [&] { return fill_devices(out, capacity, framework()->paired_devices()); });
}

int kuvari_bt_list_discovered(kuvari_bt_device* out, int capacity) {
  if (out == nullptr || capacity <= 0) return KUVARI_BT_ERR_INVALID;
  return guarded(KUVARI_BT_ERR_INVALID, [&] { return fill_devices(out, capacity, discovered_devices(*framework())); });
}

int kuvari_bt_scan_start(void) {
  return guarded(KUVARI_BT_ERR_INVALID, [] {
    auto fw = framework();
    // The worker loop receives found reports, so they reach the list while the worker is idle.
    CallbackQueue& queue = worker().loop;  // found devices reach the list while the worker idles
    std::unique_ptr<Inquiry> old;
    std::uint64_t generation = 0;
    auto paired = fw->paired_devices();
    {
      auto& s = shared();
      std::lock_guard lock(s.mutex);
      // The list restarts from the paired devices, and the new generation invalidates the old
      // inquiry's reports before it is stopped outside the lock.
      s.discovered = std::move(paired);
      old = std::move(s.inquiry);
      generation = ++s.scan_generation;
    }
    if (old) old->stop();
    auto inquiry =
        fw->make_inquiry([generation](const DevicePtr& device) { on_device_found(generation, device); }, queue);
    // On failure, the list stays as the paired devices and no inquiry is stored.
    if (!inquiry || inquiry->start() != IoStatus::success) return KUVARI_BT_ERR_INVALID;
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    // The generation is rechecked because the lock was released while starting.
    if (generation == s.scan_generation)
      s.inquiry = std::move(inquiry);
    else
      inquiry->stop();  // a newer scan started meanwhile
    return KUVARI_BT_OK;
  });
}

int kuvari_bt_scan_stop(void) {
  // Stopping with no scan running still gives OK; the discovered list is kept.
  return guarded(KUVARI_BT_OK, [] {
    std::unique_ptr<Inquiry> inquiry;
    {
      auto& s = shared();
      std::lock_guard lock(s.mutex);
      inquiry = std::move(s.inquiry);
    }
    if (inquiry) inquiry->stop();
    return KUVARI_BT_OK;
  });
}

// Pairs by opening a baseband connection. An already paired device gives OK at once; a connection
// that opened without pairing gives NOT_PAIRED.
int kuvari_bt_pair(const char* address) {
  return guarded(KUVARI_BT_ERR_CONNECTION, [&] {
    auto fw = framework();
    DevicePtr device = device_by_address(*fw, address);
    if (!device) return KUVARI_BT_ERR_INVALID;
    if (device->is_paired()) return KUVARI_BT_OK;
    if (device->open_connection() != IoStatus::success) return KUVARI_BT_ERR_CONNECTION;
    return device->is_paired() ? KUVARI_BT_OK : KUVARI_BT_ERR_NOT_PAIRED;
  });
}

int kuvari_bt_connect(const char* address) {
  if (address == nullptr) return KUVARI_BT_ERR_INVALID;
  return guarded(KUVARI_BT_ERR_NO_CHANNEL, [&] {
    // The worker task holds its own copy of the address, not the caller's pointer.
    std::string copy(address);
    return run_on_worker([copy] { return connect_on_worker(copy); }, KUVARI_BT_ERR_NO_CHANNEL);
  });
}

// Closes the current channel, then turns the loop four slices so its close and any pending
// callbacks are delivered before returning.
int kuvari_bt_disconnect(void) {
  return guarded(KUVARI_BT_OK, [] {
    return run_on_worker(
        [] {
          if (auto channel = take_current_channel()) channel->close_channel();
          const Seconds slice = timings().slice;
          for (int i = 0; i < 4; ++i) worker().loop.run_once(slice);
          return KUVARI_BT_OK;
        },
        KUVARI_BT_OK);
  });
}

int kuvari_bt_is_connected(void) {
  return guarded(0, [] {
    auto channel = current_channel();
    return channel && channel->is_open() ? 1 : 0;
  });
}

int kuvari_bt_connected_address(char* out, size_t size) {
  if (out == nullptr || size == 0) return KUVARI_BT_ERR_INVALID;
  // `out` is emptied first, so every failure after this point leaves an empty string.
  out[0] = '\0';
  return guarded(KUVARI_BT_ERR_INVALID, [&] {
    auto channel = current_channel();
    auto device = channel ? channel->device() : nullptr;
    if (!device) return KUVARI_BT_ERR_INVALID;
    copy_text(out, size, device->address_string());
    return KUVARI_BT_OK;
  });
}

int kuvari_bt_write(const uint8_t* bytes, size_t length) {
  // The result is the length as an int, so larger payloads cannot be reported.
  if (bytes == nullptr || length == 0 || length > static_cast<size_t>(INT_MAX)) return KUVARI_BT_ERR_INVALID;
  return guarded(KUVARI_BT_ERR_WRITE, [&] {
    // The worker task owns its copy of the bytes.
    std::vector<std::uint8_t> copy(bytes, bytes + length);
    return run_on_worker([copy = std::move(copy)] { return write_on_worker(copy); }, KUVARI_BT_ERR_WRITE);
  });
}

int kuvari_bt_request_status(uint8_t* answers, size_t size, int timeout_ms) {
  if (answers == nullptr || size == 0) return KUVARI_BT_ERR_INVALID;
  // Asks for at most kStatusQueryCount answers even with a larger buffer. A negative timeout
  // counts as zero.
  const std::size_t wanted = std::min(size, kuvari::printing::kStatusQueryCount);
  const Seconds timeout = std::chrono::milliseconds(std::max(timeout_ms, 0));
  return guarded(KUVARI_BT_ERR_WRITE, [&] {
    return run_on_worker([=] { return request_status_on_worker(std::span(answers, wanted), timeout); },
                         KUVARI_BT_ERR_WRITE);
  });
}

// Runs a caller's C callback on the worker thread and returns its result. A null block is
// rejected.
int kuvari_bt_run_on_worker(int (*block)(void* context), void* context) {
  if (block == nullptr) return KUVARI_BT_ERR_INVALID;
  return guarded(KUVARI_BT_ERR_INVALID,
                 [&] { return run_on_worker([block, context] { return block(context); }, KUVARI_BT_ERR_INVALID); });
}

}  // extern "C"
