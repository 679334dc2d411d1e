#pragma once
// A Bluetooth adapter simulated from "bluetooth-simulation.json": the devices
// it sees, which are paired, which services and RFCOMM channels they offer,
// and a file per printer that receives every byte written to it. The file is
// re-read when it changes; pairings made in the app are kept for the life of
// the process, and a channel the new content no longer allows is closed as a
// remote close would be. A missing or invalid file means no adapter.
#include <filesystem>
#include <memory>

#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform {

struct SimulationCore;

class SimulatedAdapter final : public Framework {
 public:
  explicit SimulatedAdapter(std::filesystem::path file);

  std::optional<int> host_controller_power_state() override;
  std::vector<DevicePtr> paired_devices() override;
  DevicePtr device_with_address(std::string_view address) override;
  std::unique_ptr<Inquiry> make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) override;

 private:
  std::shared_ptr<SimulationCore> core_;
};

}  // namespace kuvari::printing::bluetooth::platform
