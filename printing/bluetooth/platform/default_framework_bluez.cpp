// Linux talks to BlueZ. The simulated adapter stays for tests, demos and
// machines without BlueZ: it is chosen when its file exists in the data
// folder, when KUVARI_BT_FRAMEWORK=simulated, or when no BlueZ answers on the
// system bus at start.
#include <cstdlib>
#include <string_view>

#include "printing/bluetooth/platform/bluez/bluez_framework.h"
#include "printing/bluetooth/platform/bluez/rfcomm_socket.h"
#include "printing/bluetooth/platform/bluez/sdp_records.h"
#include "printing/bluetooth/platform/framework.h"
#include "printing/bluetooth/platform/simulated_adapter.h"
#include "printing/bluetooth/platform/simulation_config.h"
#include "printing/common/data_dir.h"

namespace kuvari::printing::bluetooth::platform {

std::shared_ptr<Framework> make_default_framework() {
  auto dir = printing::per_user_data_dir();
  const std::filesystem::path simulation = dir ? *dir / kSimulationFileName : std::filesystem::path{};
  const char* forced = std::getenv("KUVARI_BT_FRAMEWORK");
  std::error_code error;
  const bool simulate = (forced != nullptr && std::string_view(forced) == "simulated") ||
                        (!simulation.empty() && std::filesystem::exists(simulation, error));
  if (!simulate) {
    if (auto bus = bluez::BluezBus::connect_system()) {
      return std::make_shared<bluez::BluezFramework>(
          std::move(bus), bluez::DeviceLinks{.connect = bluez::rfcomm_socket_connector(),
                                             .connect_limit = bluez::kRfcommConnectTimeout,
                                             .read_services = bluez::libbluetooth_service_reader()});
    }
  }
  return std::make_shared<SimulatedAdapter>(simulation);
}

}  // namespace kuvari::printing::bluetooth::platform
