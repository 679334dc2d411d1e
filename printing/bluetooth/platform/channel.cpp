/*
 * Connects to a printer, writes to it and exchanges status bytes, all on the worker thread whose
 * run loop receives the framework's callbacks. A connect first drops any current channel, then
 * makes sure of a baseband link, refreshes the SDP records and tries the serial port's RFCOMM
 * channels in order until one opens. The channel that opens is stored in the shared state as
 * `current`, with an empty inbox. Data and close callbacks act only when they name that current
 * channel, so a replaced channel can neither feed the inbox nor clear the state. Writes and status
 * exchanges read `current`, so they need a successful connect first.
 */
#include "printing/bluetooth/platform/channel.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <utility>

#include "printing/bluetooth/platform/device_records.h"
#include "printing/bluetooth/platform/kuvari_bt.h"
#include "printing/bluetooth/platform/layer_state.h"
#include "printing/bluetooth/platform/service_channels.h"
#include "printing/bluetooth/platform/worker.h"
#include "printing/common/printer_status.h"

namespace kuvari::printing::bluetooth::platform::layer {
namespace {

// True when a link is up or probably usable. On success or busy it waits up to baseband_wait for
// the link to show; on error it trusts only the device's present state.
bool ensure_baseband(Device& device) {
  if (device.is_connected()) return true;
  const IoStatus status = device.open_connection();
  if (status == IoStatus::success || status == IoStatus::busy) {
    if (wait_until([&] { return device.is_connected(); }, timings().baseband_wait)) return true;
    return status == IoStatus::success;  // a slow link may still carry SDP and RFCOMM
  }
  return device.is_connected();
}

// Asks for the serial port record first and, if that query cannot start, for every service. The
// Waiter is held by shared_ptr inside `done`, so a completion that arrives after the wait gave up
// still writes into live memory.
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
  // Only the current channel is cleared; a close from a channel already replaced leaves the state
  // alone.
  if (s.current.get() == &channel) closed = std::exchange(s.current, nullptr);
}

void on_channel_data(const RfcommChannel& channel, std::span<const std::uint8_t> bytes) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  if (s.current.get() != &channel) return;
  s.inbox.insert(s.inbox.end(), bytes.begin(), bytes.end());
  // Keeps only the newest kInboxLimit bytes. For example, with a limit of 64 and 70 bytes held,
  // the oldest 6 are erased.
  if (s.inbox.size() > kInboxLimit) s.inbox.erase(s.inbox.begin(), s.inbox.end() - kInboxLimit);
}

// still_connecting: a framework-bounded open gave no outcome within its own limit plus the grace,
// so its page may still be going on.
enum class ChannelOutcome { opened, failed, still_connecting };

ChannelOutcome open_rfcomm_channel(Device& device, std::uint8_t channel_id) {
  // One completion slot per attempt, so a late answer for an abandoned
  // channel cannot settle the next one.
  struct Attempt {
    std::atomic<bool> done{false};
    std::atomic<IoStatus> status{IoStatus::error};
  };
  auto attempt = std::make_shared<Attempt>();
  // open_complete settles only this attempt's slot; closed and data go to the shared handlers,
  // which filter by channel identity.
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
  // A refused start counts as failed, so the caller moves on to the next channel.
  if (opened.status != IoStatus::success || !opened.channel) return ChannelOutcome::failed;
  // A page to a printer that is slow to answer (or waits for its PIN) may
  // outlast our own limit; a framework that bounds its open itself is waited
  // for to the end.
  const Seconds limit = opened.completes_within ? std::chrono::duration_cast<Seconds>(*opened.completes_within) +
                                                      timings().rfcomm_outcome_grace
                                                : timings().rfcomm_open_wait;
  // On a timeout the channel is closed either way. For example, completes_within of 20000 ms with
  // a 2 s grace waits 22 s.
  if (!wait_until([&] { return attempt->done.load(); }, limit)) {
    opened.channel->close_channel();
    return opened.completes_within ? ChannelOutcome::still_connecting : ChannelOutcome::failed;
  }
  // Both the callback's status and the channel's own state must agree. The inbox is cleared so
  // that bytes left from an earlier channel are not read as this one's.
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

// The size is read under the lock; the status exchange polls it from its wait.
std::size_t inbox_size() {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  return s.inbox.size();
}

}  // namespace

// Closing the old channel and turning the loop once lets its close callback run before a new
// attempt. The results are INVALID for an unknown address, CONNECTION without a baseband link, and
// NO_CHANNEL when no channel opened.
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
  // At most kMaxChannelsTried channels are tried, in the order collect_rfcomm_channels returns
  // them.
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

// Sends in kWriteChunk pieces. For example, a chunk of 512 and 1200 bytes sends 512, 512, then
// 176. A failing chunk returns WRITE after the earlier chunks were already sent.
int write_on_worker(const std::vector<std::uint8_t>& bytes) {
  auto channel = current_channel();
  if (!channel || !channel->is_open()) return KUVARI_BT_ERR_INVALID;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kWriteChunk) {
    const std::size_t n = std::min(kWriteChunk, bytes.size() - offset);
    if (channel->write_sync(std::span(bytes).subspan(offset, n)) != IoStatus::success) return KUVARI_BT_ERR_WRITE;
  }
  return static_cast<int>(bytes.size());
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
  if (channel->write_sync(printing::full_status_request()) != IoStatus::success) return KUVARI_BT_ERR_WRITE;
  // The wait ends when enough bytes arrived or the channel closed. A timeout is not an error: the
  // result is just the count gathered so far.
  wait_until([&] { return inbox_size() >= answers.size() || !channel->is_open(); }, timeout);
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  // Copies at most answers.size() bytes and erases only those. For example, with 3 wanted and 5
  // held, 3 are returned and 2 stay in the inbox.
  const std::size_t n = std::min(answers.size(), s.inbox.size());
  std::copy_n(s.inbox.begin(), n, answers.begin());
  s.inbox.erase(s.inbox.begin(), s.inbox.begin() + static_cast<std::ptrdiff_t>(n));
  return static_cast<int>(n);
}

}  // namespace kuvari::printing::bluetooth::platform::layer
