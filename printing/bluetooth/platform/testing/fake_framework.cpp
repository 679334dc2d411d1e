/*
 * Implements the scriptable fakes. FakeFramework hands out FakeDevices. Each device answers link,
 * SDP and RFCOMM requests from its public script fields and records what it was asked. The
 * FakeChannels it creates report open, data and close events by posting them to the caller's
 * CallbackQueue, never inline. A channel becomes open only when complete(success) runs from the
 * queue, so the layer must drain the queue before it can write.
 */
#include "printing/bluetooth/platform/testing/fake_framework.h"

#include <algorithm>

#include "printing/bluetooth/platform/address.h"

namespace kuvari::printing::bluetooth::platform::testing {

std::vector<std::uint8_t> FakeDevice::attempts() const {
  std::lock_guard lock(mutex_);
  return attempts_;
}
std::vector<std::size_t> FakeDevice::write_sizes() const {
  std::lock_guard lock(mutex_);
  return write_sizes_;
}
std::vector<std::uint8_t> FakeDevice::written() const {
  std::lock_guard lock(mutex_);
  return written_;
}
std::vector<std::shared_ptr<FakeChannel>> FakeDevice::channels() const {
  std::lock_guard lock(mutex_);
  return channels_;
}
std::vector<std::size_t> FakeDevice::sdp_queries() const {
  std::lock_guard lock(mutex_);
  return sdp_queries_;
}

// Works on a snapshot from channels(), so mutex_ is not held while channels close. Only channels
// still open are closed.
void FakeDevice::remote_close() {
  for (const auto& channel : channels()) {
    if (channel->is_open()) channel->close_remotely();
  }
}

IoStatus FakeDevice::record_write(std::span<const std::uint8_t> bytes) {
  std::lock_guard lock(mutex_);
  // The index is the count of earlier writes, so failing_write = 2 fails the third chunk. That
  // chunk's size is still recorded, but its bytes never reach written_.
  const std::size_t index = write_sizes_.size();
  write_sizes_.push_back(bytes.size());
  if (failing_write && *failing_write == index) return IoStatus::error;
  written_.insert(written_.end(), bytes.begin(), bytes.end());
  return IoStatus::success;
}

// Any result other than error, even a non-success one, still applies link_on_open and
// pair_on_open.
IoStatus FakeDevice::open_connection() {
  ++open_connection_calls_;
  if (open_connection_result != IoStatus::error) {
    if (link_on_open) connected_ = true;
    if (pair_on_open) paired_ = true;
  }
  return open_connection_result;
}

// An empty UUID list is a full query, recorded as size 0, and takes sdp_full_result. `done` is
// posted only on success with sdp_completes set; otherwise it is never called.
IoStatus FakeDevice::perform_sdp_query(std::span<const Uuid> uuids, std::function<void(IoStatus)> done,
                                       CallbackQueue& queue) {
  {
    std::lock_guard lock(mutex_);
    sdp_queries_.push_back(uuids.size());
  }
  const IoStatus result = uuids.empty() ? sdp_full_result : sdp_filtered_result;
  if (result == IoStatus::success && sdp_completes) queue.post([done = std::move(done)] { done(IoStatus::success); });
  return result;
}

std::optional<ServiceRecord> FakeDevice::service_record_for_uuid(const Uuid& uuid) const {
  return uuid == kSerialPortUuid ? spp_record : std::nullopt;
}

// Every attempt is recorded, even call_fails, which returns an empty RfcommOpen with no channel. A
// silent answer posts nothing, so that open completes only if a test calls complete.
RfcommOpen FakeDevice::open_rfcomm_channel_async(std::uint8_t channel_id, RfcommEvents events, CallbackQueue& queue) {
  ChannelAnswer answer = default_answer;
  if (auto it = answers.find(channel_id); it != answers.end()) answer = it->second;
  std::lock_guard lock(mutex_);
  attempts_.push_back(channel_id);
  if (answer == ChannelAnswer::call_fails) return {};
  auto channel = std::make_shared<FakeChannel>(shared_from_this(), channel_id, std::move(events), queue);
  channels_.push_back(channel);
  if (answer == ChannelAnswer::accept) queue.post([channel] { channel->complete(IoStatus::success); });
  if (answer == ChannelAnswer::refuse) queue.post([channel] { channel->complete(IoStatus::error); });
  return {IoStatus::success, channel, completes_within};
}

// A success arriving after the layer closed the channel does not reopen it, but open_complete
// still reports the given status.
void FakeChannel::complete(IoStatus status) {
  if (status == IoStatus::success && !closed_by_layer_) open_ = true;
  if (events_.open_complete) events_.open_complete(*this, status);
}

// A successful write echoes the scripted reply through send_back, so the reply arrives on the
// queue after write_sync returns.
IoStatus FakeChannel::write_sync(std::span<const std::uint8_t> bytes) {
  auto device = device_.lock();
  if (!open_ || !device) return IoStatus::error;
  const IoStatus status = device->record_write(bytes);
  if (status == IoStatus::success && !device->reply.empty()) send_back(device->reply);
  return status;
}

void FakeChannel::send_back(std::vector<std::uint8_t> bytes) {
  if (events_.data) {
    queue_.post([self = shared_from_this(), bytes = std::move(bytes)] { self->events_.data(*self, bytes); });
  }
}

// closed_by_layer_ is set even if the channel is not open yet, which blocks a later
// complete(success). The exchange lets only the call that flips open_ post the closed event.
void FakeChannel::close(bool by_layer) {
  if (by_layer) closed_by_layer_ = true;
  if (!open_.exchange(false)) return;
  if (events_.closed) queue_.post([self = shared_from_this()] { self->events_.closed(*self); });
}

void FakeChannel::close_channel() {
  close(true);
}
void FakeChannel::close_remotely() {
  close(false);
}

std::shared_ptr<FakeDevice> FakeFramework::add(std::string address, std::optional<std::string> name, bool paired) {
  auto device = std::make_shared<FakeDevice>(std::move(address), std::move(name), paired);
  std::lock_guard lock(mutex_);
  devices_.push_back(device);
  return device;
}

void FakeFramework::set_in_range(std::vector<std::shared_ptr<FakeDevice>> devices) {
  std::lock_guard lock(mutex_);
  in_range_ = std::move(devices);
}

std::vector<DevicePtr> FakeFramework::paired_devices() {
  std::lock_guard lock(mutex_);
  std::vector<DevicePtr> paired;
  for (const auto& device : devices_) {
    if (device->is_paired()) paired.push_back(device);
  }
  return paired;
}

// With lookup_resolves false this always gives null. Otherwise the first added device whose
// address matches by addresses_equal wins.
DevicePtr FakeFramework::device_with_address(std::string_view address) {
  std::lock_guard lock(mutex_);
  if (!lookup_resolves) return nullptr;
  for (const auto& device : devices_) {
    if (addresses_equal(device->address_string(), address)) return device;
  }
  return nullptr;
}

namespace {

class FakeInquiry final : public Inquiry {
 public:
  FakeInquiry(IoStatus result, std::vector<std::shared_ptr<FakeDevice>> found_devices,
              std::function<void(DevicePtr)> found, CallbackQueue& queue)
      : result_(result), devices_(std::move(found_devices)), found_(std::move(found)), queue_(queue) {}
  // A failing start reports no devices. On success, each in-range device is posted as its own
  // found callback, in list order.
  IoStatus start() override {
    if (result_ != IoStatus::success) return result_;
    for (const auto& device : devices_) queue_.post([found = found_, device] { found(device); });
    return IoStatus::success;
  }
  void stop() override {}

 private:
  IoStatus result_;
  std::vector<std::shared_ptr<FakeDevice>> devices_;
  std::function<void(DevicePtr)> found_;
  CallbackQueue& queue_;
};

}  // namespace

// Copies in_range_ and inquiry_start_result now, so later changes affect only later inquiries.
std::unique_ptr<Inquiry> FakeFramework::make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) {
  std::lock_guard lock(mutex_);
  return std::make_unique<FakeInquiry>(inquiry_start_result, in_range_, std::move(found), queue);
}

}  // namespace kuvari::printing::bluetooth::platform::testing
