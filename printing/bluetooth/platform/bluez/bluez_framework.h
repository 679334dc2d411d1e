#pragma once
// The Bluetooth framework on Linux: BlueZ over the system bus for the
// adapter, discovery, the device list and pairing; the device's own SDP server
// (libbluetooth) for the channel of its serial port; RFCOMM sockets for the
// connection.
#include <memory>

#include "printing/bluetooth/platform/bluez/bluez_bus.h"
#include "printing/bluetooth/platform/bluez/bluez_device.h"
#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform::bluez {

class BluezFramework final : public Framework {
 public:
  BluezFramework(std::shared_ptr<BluezBus> bus, DeviceLinks links);

  std::optional<int> host_controller_power_state() override;
  std::vector<DevicePtr> paired_devices() override;
  DevicePtr device_with_address(std::string_view address) override;
  std::unique_ptr<Inquiry> make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) override;

 private:
  std::shared_ptr<BluezBus> bus_;
  DeviceLinks links_;
};

}  // namespace kuvari::printing::bluetooth::platform::bluez
