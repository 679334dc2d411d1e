#pragma once
// One device of BlueZ's object tree. Its state is read from the bus on every
// call, so a handle stays true while BlueZ changes the device. Its service
// records are those its SDP server gave the last query through this handle.
#include <chrono>
#include <memory>
#include <mutex>

#include "printing/bluetooth/platform/bluez/bluez_bus.h"
#include "printing/bluetooth/platform/bluez/rfcomm_socket.h"
#include "printing/bluetooth/platform/bluez/sdp_records.h"
#include "printing/bluetooth/platform/bluez/socket_channel.h"
#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform::bluez {

inline constexpr int kPairTimeoutMs = 60'000;  // the user may have to confirm a code
inline constexpr int kConnectTimeoutMs = 30'000;

// What the backend reaches the device with beside the bus.
struct DeviceLinks {
  RfcommConnector connect;
  // The longest `connect` takes to give its outcome.
  std::chrono::milliseconds connect_limit = kRfcommConnectTimeout;
  ServiceReader read_services;
};

class BluezDevice final : public Device, public std::enable_shared_from_this<BluezDevice> {
 public:
  BluezDevice(std::shared_ptr<BluezBus> bus, DeviceInfo info, DeviceLinks links);

  std::string address_string() const override { return info_.address; }
  std::optional<std::string> name() const override;
  bool is_paired() const override;
  bool is_connected() const override;
  IoStatus open_connection() override;
  IoStatus perform_sdp_query(std::span<const Uuid> uuids, std::function<void(IoStatus)> done,
                             CallbackQueue& queue) override;
  std::optional<ServiceRecord> service_record_for_uuid(const Uuid& uuid) const override;
  std::vector<ServiceRecord> services() const override;
  ChannelFallback channel_fallback() const override { return ChannelFallback::without_record_channel; }
  RfcommOpen open_rfcomm_channel_async(std::uint8_t channel_id, RfcommEvents events, CallbackQueue& queue) override;

 private:
  // Filled by the reader's thread, read by the layer's.
  struct ReadRecords {
    std::mutex mutex;
    std::optional<std::vector<ServiceRecord>> records;
  };

  std::optional<DeviceInfo> fresh() const;
  bool adapter_powered() const;
  std::optional<std::vector<ServiceRecord>> read_records() const;

  std::shared_ptr<BluezBus> bus_;
  DeviceInfo info_;
  DeviceLinks links_;
  std::shared_ptr<ReadRecords> read_ = std::make_shared<ReadRecords>();
};

}  // namespace kuvari::printing::bluetooth::platform::bluez
