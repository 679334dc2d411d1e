#pragma once
// One device of BlueZ's object tree. Its state is read from the bus on every
// call, so a handle stays true while BlueZ changes the device.
#include <memory>

#include "printing/bluetooth/platform/bluez/bluez_bus.h"
#include "printing/bluetooth/platform/bluez/socket_channel.h"
#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform::bluez {

inline constexpr int kPairTimeoutMs = 60'000;  // the user may have to confirm a code
inline constexpr int kConnectTimeoutMs = 30'000;

class BluezDevice final : public Device, public std::enable_shared_from_this<BluezDevice> {
 public:
  BluezDevice(std::shared_ptr<BluezBus> bus, DeviceInfo info, RfcommConnector connector);

  std::string address_string() const override { return info_.address; }
  std::optional<std::string> name() const override;
  bool is_paired() const override;
  bool is_connected() const override;
  IoStatus open_connection() override;
  IoStatus perform_sdp_query(std::span<const Uuid> uuids, std::function<void(IoStatus)> done,
                             CallbackQueue& queue) override;
  std::optional<ServiceRecord> service_record_for_uuid(const Uuid& uuid) const override;
  std::vector<ServiceRecord> services() const override;
  RfcommOpen open_rfcomm_channel_async(std::uint8_t channel_id, RfcommEvents events, CallbackQueue& queue) override;

 private:
  std::optional<DeviceInfo> fresh() const;
  bool adapter_powered() const;

  std::shared_ptr<BluezBus> bus_;
  DeviceInfo info_;
  RfcommConnector connector_;
};

}  // namespace kuvari::printing::bluetooth::platform::bluez
