#pragma once
// The Bluetooth framework on Linux: BlueZ over the system bus for the
// adapter, discovery, the device list and pairing; RFCOMM sockets for the
// connection. BlueZ keeps SDP records to itself and shows only the service
// classes (a device's UUIDs), so the channels tried come from the fallbacks.
#include <memory>

#include "printing/bluetooth/platform/bluez/bluez_bus.h"
#include "printing/bluetooth/platform/bluez/socket_channel.h"
#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform::bluez {

class BluezFramework final : public Framework {
 public:
  BluezFramework(std::shared_ptr<BluezBus> bus, RfcommConnector connector);

  std::optional<int> host_controller_power_state() override;
  std::vector<DevicePtr> paired_devices() override;
  DevicePtr device_with_address(std::string_view address) override;
  std::unique_ptr<Inquiry> make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) override;

 private:
  std::shared_ptr<BluezBus> bus_;
  RfcommConnector connector_;
};

}  // namespace kuvari::printing::bluetooth::platform::bluez
