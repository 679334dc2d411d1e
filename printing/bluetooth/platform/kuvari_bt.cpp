// The platform layer over the installed Bluetooth framework. Connect,
// disconnect and write run on one worker thread, which owns the run loop where
// the framework delivers its callbacks; the other calls run on the caller's
// thread. The discovered list, the inquiry and the current channel are shared
// and only touched under one lock, never held across a wait.
#include "printing/bluetooth/platform/kuvari_bt.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>
#include <optional>
#include <semaphore>
#include <thread>
#include <utility>

#include "printing/bluetooth/platform/address.h"
#include "printing/bluetooth/platform/platform_layer.h"
#include "printing/bluetooth/platform/service_channels.h"
#include "printing/common/printer_status.h"

namespace kuvari::printing::bluetooth::platform {
namespace {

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
constexpr std::size_t kInboxLimit = 256;

// Process-wide and never destroyed: the worker may still run at exit.
SharedState& shared() {
  static auto* state = new SharedState;
  return *state;
}

std::shared_ptr<Framework> framework() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (!s.framework) s.framework = make_default_framework();
  return s.framework;
}

Timings timings() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  return s.timings;
}

std::shared_ptr<RfcommChannel> current_channel() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  return s.current;
}

std::shared_ptr<RfcommChannel> take_current_channel() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  return std::exchange(s.current, nullptr);
}

// ---- worker ----

struct Worker {
  RunLoop loop;
  std::thread::id id;
  std::binary_semaphore started{0};
};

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

// A start that throws leaves the worker unmade, and the next call tries again.
Worker& worker() {
  static Worker* created = start_worker();
  return *created;
}

template <class F>
int guarded(int on_failure, F&& body) noexcept {
  try {
    return std::forward<F>(body)();
  } catch (...) {
    return on_failure;
  }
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

// Runs the worker's loop in slices until `condition` holds or `limit` passes.
template <class Condition>
bool wait_until(Condition&& condition, Seconds limit) {
  if (condition()) return true;
  const Seconds slice = timings().slice;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::nanoseconds>(limit);
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    worker().loop.run_once(std::min<Seconds>(slice, deadline - now));
    if (condition()) return true;
  }
}

// ---- devices ----

std::vector<DevicePtr> discovered_devices(Framework& fw) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (!s.discovered) s.discovered = fw.paired_devices();
  return *s.discovered;
}

void on_device_found(std::uint64_t generation, const DevicePtr& device) {
  if (!device) return;
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (generation != s.scan_generation || !s.discovered) return;
  const std::string address = device->address_string();
  const bool listed =
      std::ranges::any_of(*s.discovered, [&](const DevicePtr& d) { return d->address_string() == address; });
  if (!listed) s.discovered->push_back(device);
}

DevicePtr find_in(const std::vector<DevicePtr>& devices, const std::string& normalised) {
  for (const auto& device : devices) {
    if (addresses_equal(device->address_string(), normalised)) return device;
  }
  return nullptr;
}

DevicePtr device_by_address(Framework& fw, const char* address) {
  if (address == nullptr) return nullptr;
  const std::string normalised = normalise_address(address);
  if (normalised.empty()) return nullptr;
  if (auto device = fw.device_with_address(normalised)) return device;
  if (auto device = find_in(fw.paired_devices(), normalised)) return device;
  std::vector<DevicePtr> discovered;
  {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    if (s.discovered) discovered = *s.discovered;
  }
  return find_in(discovered, normalised);
}

void copy_text(char* out, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

void fill_device(kuvari_bt_device& record, const Device& device) {
  std::memset(&record, 0, sizeof record);
  const std::string address = device.address_string();
  copy_text(record.address, sizeof record.address, address);
  copy_text(record.name, sizeof record.name, device.name().value_or(address));
  record.paired = device.is_paired() ? 1 : 0;
  record.connected = device.is_connected() ? 1 : 0;
}

int fill_devices(kuvari_bt_device* out, int capacity, const std::vector<DevicePtr>& devices) {
  const auto count = std::min<std::size_t>(devices.size(), static_cast<std::size_t>(capacity));
  for (std::size_t i = 0; i < count; ++i) fill_device(out[i], *devices[i]);
  return static_cast<int>(count);
}

// ---- connect ----

bool ensure_baseband(Device& device) {
  if (device.is_connected()) return true;
  const IoStatus status = device.open_connection();
  if (status == IoStatus::success || status == IoStatus::busy) {
    if (wait_until([&] { return device.is_connected(); }, timings().baseband_wait)) return true;
    return status == IoStatus::success;  // a slow link may still carry SDP and RFCOMM
  }
  return device.is_connected();
}

void refresh_sdp(Device& device) {
  struct Waiter {
    std::atomic<bool> done{false};
    std::atomic<IoStatus> status{IoStatus::error};
  };
  auto waiter = std::make_shared<Waiter>();
  auto done = [waiter](IoStatus status) {
    waiter->status = status;
    waiter->done = true;
  };
  const Uuid spp[] = {kSerialPortUuid};
  IoStatus started = device.perform_sdp_query(spp, done, worker().loop);
  if (started != IoStatus::success) started = device.perform_sdp_query({}, done, worker().loop);
  // Only refreshes the records: a failed or late query does not stop the connect.
  if (started == IoStatus::success) wait_until([&] { return waiter->done.load(); }, timings().sdp_wait);
}

void on_channel_closed(const RfcommChannel& channel) {
  std::shared_ptr<RfcommChannel> closed;  // released after the lock
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.current.get() == &channel) closed = std::exchange(s.current, nullptr);
}

void on_channel_data(const RfcommChannel& channel, std::span<const std::uint8_t> bytes) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.current.get() != &channel) return;
  s.inbox.insert(s.inbox.end(), bytes.begin(), bytes.end());
  if (s.inbox.size() > kInboxLimit) s.inbox.erase(s.inbox.begin(), s.inbox.end() - kInboxLimit);
}

enum class ChannelOutcome { opened, failed, still_connecting };

ChannelOutcome open_rfcomm_channel(Device& device, std::uint8_t channel_id) {
  // One completion slot per attempt, so a late answer for an abandoned
  // channel cannot settle the next one.
  struct Attempt {
    std::atomic<bool> done{false};
    std::atomic<IoStatus> status{IoStatus::error};
  };
  auto attempt = std::make_shared<Attempt>();
  RfcommEvents events{
      .open_complete =
          [attempt](const RfcommChannel&, IoStatus status) {
            attempt->status = status;
            attempt->done = true;
          },
      .closed = [](const RfcommChannel& channel) { on_channel_closed(channel); },
      .data = [](const RfcommChannel& channel,
                 std::span<const std::uint8_t> bytes) { on_channel_data(channel, bytes); },
  };
  RfcommOpen opened = device.open_rfcomm_channel_async(channel_id, std::move(events), worker().loop);
  if (opened.status != IoStatus::success || !opened.channel) return ChannelOutcome::failed;
  // A page to a printer that is slow to answer (or waits for its PIN) may
  // outlast our own limit; a framework that bounds its open itself is waited
  // for to the end.
  const Seconds limit = opened.completes_within ? std::chrono::duration_cast<Seconds>(*opened.completes_within) +
                                                      timings().rfcomm_outcome_grace
                                                : timings().rfcomm_open_wait;
  if (!wait_until([&] { return attempt->done.load(); }, limit)) {
    opened.channel->close_channel();
    return opened.completes_within ? ChannelOutcome::still_connecting : ChannelOutcome::failed;
  }
  if (attempt->status == IoStatus::success && opened.channel->is_open()) {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.current = opened.channel;
    s.inbox.clear();
    return ChannelOutcome::opened;
  }
  opened.channel->close_channel();
  return ChannelOutcome::failed;
}

int connect_on_worker(const std::string& address) {
  if (auto old = take_current_channel()) {
    old->close_channel();
    worker().loop.run_once(timings().slice);
  }
  auto fw = framework();
  DevicePtr device = device_by_address(*fw, address.c_str());
  if (!device) return KUVARI_BT_ERR_INVALID;
  if (!ensure_baseband(*device)) return KUVARI_BT_ERR_CONNECTION;
  refresh_sdp(*device);
  const auto channels = collect_rfcomm_channels(device->service_record_for_uuid(kSerialPortUuid), device->services(),
                                                device->channel_fallback());
  const std::size_t tries = std::min(channels.size(), kMaxChannelsTried);
  for (std::size_t i = 0; i < tries; ++i) {
    switch (open_rfcomm_channel(*device, channels[i])) {
      case ChannelOutcome::opened:
        return KUVARI_BT_OK;
      case ChannelOutcome::failed:
        continue;
      case ChannelOutcome::still_connecting:
        // Its outcome is overdue; dialling another channel now would page the
        // printer twice at once.
        return KUVARI_BT_ERR_NO_CHANNEL;
    }
  }
  return KUVARI_BT_ERR_NO_CHANNEL;
}

int write_on_worker(const std::vector<std::uint8_t>& bytes) {
  auto channel = current_channel();
  if (!channel || !channel->is_open()) return KUVARI_BT_ERR_INVALID;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kWriteChunk) {
    const std::size_t n = std::min(kWriteChunk, bytes.size() - offset);
    if (channel->write_sync(std::span(bytes).subspan(offset, n)) != IoStatus::success) return KUVARI_BT_ERR_WRITE;
  }
  return static_cast<int>(bytes.size());
}

std::size_t inbox_size() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  return s.inbox.size();
}

int request_status_on_worker(std::span<std::uint8_t> answers, Seconds timeout) {
  auto channel = current_channel();
  if (!channel || !channel->is_open()) return KUVARI_BT_ERR_INVALID;
  // Callbacks already queued belong to earlier exchanges: take them, then
  // forget them, so a late answer is not read as this one.
  worker().loop.run_once(Seconds(0));
  {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    s.inbox.clear();
  }
  if (channel->write_sync(common::full_status_request()) != IoStatus::success) return KUVARI_BT_ERR_WRITE;
  wait_until([&] { return inbox_size() >= answers.size() || !channel->is_open(); }, timeout);
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  const std::size_t n = std::min(answers.size(), s.inbox.size());
  std::copy_n(s.inbox.begin(), n, answers.begin());
  s.inbox.erase(s.inbox.begin(), s.inbox.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<int>(n);
}

}  // namespace

void set_thread_starter(ThreadStarter starter) {
  thread_starter() = std::move(starter);
}

void install_framework(std::shared_ptr<Framework> replacement, Timings new_timings) {
  run_on_worker(
      [&] {
        std::shared_ptr<RfcommChannel> channel;
        std::unique_ptr<Inquiry> inquiry;
        {
          auto& s = shared();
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

extern "C" {

int kuvari_bt_adapter_powered(void) {
  return guarded(0, [] {
    auto state = framework()->host_controller_power_state();
    return state && *state == kPowerStateOn ? 1 : 0;
  });
}

int kuvari_bt_list_paired(kuvari_bt_device* out, int capacity) {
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
    CallbackQueue& queue = worker().loop;  // found devices reach the list while the worker idles
    std::unique_ptr<Inquiry> old;
    std::uint64_t generation = 0;
    auto paired = fw->paired_devices();
    {
      auto& s = shared();
      std::lock_guard lock(s.mutex);
      s.discovered = std::move(paired);
      old = std::move(s.inquiry);
      generation = ++s.scan_generation;
    }
    if (old) old->stop();
    auto inquiry =
        fw->make_inquiry([generation](const DevicePtr& device) { on_device_found(generation, device); }, queue);
    if (!inquiry || inquiry->start() != IoStatus::success) return KUVARI_BT_ERR_INVALID;
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    if (generation == s.scan_generation)
      s.inquiry = std::move(inquiry);
    else
      inquiry->stop();  // a newer scan started meanwhile
    return KUVARI_BT_OK;
  });
}

int kuvari_bt_scan_stop(void) {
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
    std::string copy(address);
    return run_on_worker([copy] { return connect_on_worker(copy); }, KUVARI_BT_ERR_NO_CHANNEL);
  });
}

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
    std::vector<std::uint8_t> copy(bytes, bytes + length);
    return run_on_worker([copy = std::move(copy)] { return write_on_worker(copy); }, KUVARI_BT_ERR_WRITE);
  });
}

int kuvari_bt_request_status(uint8_t* answers, size_t size, int timeout_ms) {
  if (answers == nullptr || size == 0) return KUVARI_BT_ERR_INVALID;
  const std::size_t wanted = std::min(size, kuvari::common::kStatusQueryCount);
  const Seconds timeout = std::chrono::milliseconds(std::max(timeout_ms, 0));
  return guarded(KUVARI_BT_ERR_WRITE, [&] {
    return run_on_worker([=] { return request_status_on_worker(std::span(answers, wanted), timeout); },
                         KUVARI_BT_ERR_WRITE);
  });
}

int kuvari_bt_run_on_worker(int (*block)(void* context), void* context) {
  if (block == nullptr) return KUVARI_BT_ERR_INVALID;
  return guarded(KUVARI_BT_ERR_INVALID,
                 [&] { return run_on_worker([block, context] { return block(context); }, KUVARI_BT_ERR_INVALID); });
}

}  // extern "C"
