#pragma once
// A scriptable Bluetooth framework for tests: per device it decides how the
// baseband link, SDP and each RFCOMM channel answer, and it records what the
// layer asked for (channels tried, write sizes, bytes).
#include <atomic>
#include <map>
#include <mutex>

#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform::testing {

enum class ChannelAnswer { accept, refuse, silent, call_fails };

class FakeChannel;

class FakeDevice final : public Device, public std::enable_shared_from_this<FakeDevice> {
 public:
  FakeDevice(std::string address, std::optional<std::string> name, bool paired)
      : address_(std::move(address)), name_(std::move(name)), paired_(paired) {}

  // Script (set before the layer uses the device).
  IoStatus open_connection_result = IoStatus::success;
  bool link_on_open = true;  // open_connection brings the link up
  bool pair_on_open = true;  // ... and pairs the device
  IoStatus sdp_filtered_result = IoStatus::success;
  IoStatus sdp_full_result = IoStatus::success;
  bool sdp_completes = true;
  std::optional<ServiceRecord> spp_record;
  std::vector<ServiceRecord> service_list;
  std::map<std::uint8_t, ChannelAnswer> answers;
  ChannelAnswer default_answer = ChannelAnswer::refuse;
  std::optional<std::size_t> failing_write;  // index of the chunk that fails
  std::vector<std::uint8_t> reply;           // sent back after every write (a printer's status answers)
  ChannelFallback fallback = ChannelFallback::always;
  std::optional<std::chrono::milliseconds> completes_within;  // promised by every channel open

  void set_connected(bool connected) { connected_ = connected; }

  // Observations.
  std::vector<std::uint8_t> attempts() const;
  std::vector<std::size_t> write_sizes() const;
  std::vector<std::uint8_t> written() const;
  std::vector<std::shared_ptr<FakeChannel>> channels() const;
  int open_connection_calls() const { return open_connection_calls_; }
  std::vector<std::size_t> sdp_queries() const;  // number of UUIDs of each query (0: every service)

  // The far end closes the open channel.
  void remote_close();

  IoStatus record_write(std::span<const std::uint8_t> bytes);

  std::string address_string() const override { return address_; }
  std::optional<std::string> name() const override { return name_; }
  bool is_paired() const override { return paired_; }
  bool is_connected() const override { return connected_; }
  IoStatus open_connection() override;
  IoStatus perform_sdp_query(std::span<const Uuid> uuids, std::function<void(IoStatus)> done,
                             CallbackQueue& queue) override;
  std::optional<ServiceRecord> service_record_for_uuid(const Uuid& uuid) const override;
  std::vector<ServiceRecord> services() const override { return service_list; }
  ChannelFallback channel_fallback() const override { return fallback; }
  RfcommOpen open_rfcomm_channel_async(std::uint8_t channel_id, RfcommEvents events, CallbackQueue& queue) override;

 private:
  mutable std::mutex mutex_;
  std::string address_;
  std::optional<std::string> name_;
  std::atomic<bool> paired_;
  std::atomic<bool> connected_{false};
  std::atomic<int> open_connection_calls_{0};
  std::vector<std::uint8_t> attempts_;
  std::vector<std::size_t> write_sizes_;
  std::vector<std::uint8_t> written_;
  std::vector<std::size_t> sdp_queries_;
  std::vector<std::shared_ptr<FakeChannel>> channels_;
};

class FakeChannel final : public RfcommChannel, public std::enable_shared_from_this<FakeChannel> {
 public:
  FakeChannel(std::shared_ptr<FakeDevice> device, std::uint8_t id, RfcommEvents events, CallbackQueue& queue)
      : device_(std::move(device)), id_(id), events_(std::move(events)), queue_(queue) {}

  std::uint8_t id() const { return id_; }
  bool closed_by_layer() const { return closed_by_layer_; }
  void complete(IoStatus status);  // the open answer arrives
  void close_remotely();
  void send_back(std::vector<std::uint8_t> bytes);  // the far end sends these

  bool is_open() const override { return open_; }
  IoStatus write_sync(std::span<const std::uint8_t> bytes) override;
  void close_channel() override;
  DevicePtr device() const override { return device_.lock(); }

 private:
  void close(bool by_layer);

  std::weak_ptr<FakeDevice> device_;  // the device keeps its channels
  std::uint8_t id_;
  RfcommEvents events_;
  CallbackQueue& queue_;
  std::atomic<bool> open_{false};
  std::atomic<bool> closed_by_layer_{false};
};

class FakeFramework final : public Framework {
 public:
  std::optional<int> power_state = kPowerStateOn;
  bool lookup_resolves = true;  // device_with_address answers; otherwise the layer searches its lists
  IoStatus inquiry_start_result = IoStatus::success;

  std::shared_ptr<FakeDevice> add(std::string address, std::optional<std::string> name, bool paired = true);
  // Devices the next inquiry reports.
  void set_in_range(std::vector<std::shared_ptr<FakeDevice>> devices);

  std::optional<int> host_controller_power_state() override { return power_state; }
  std::vector<DevicePtr> paired_devices() override;
  DevicePtr device_with_address(std::string_view address) override;
  std::unique_ptr<Inquiry> make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) override;

 private:
  std::mutex mutex_;
  std::vector<std::shared_ptr<FakeDevice>> devices_;
  std::vector<std::shared_ptr<FakeDevice>> in_range_;
};

}  // namespace kuvari::printing::bluetooth::platform::testing
