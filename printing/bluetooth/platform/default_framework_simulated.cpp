// Machines without a Bluetooth backend of ours use the simulated adapter,
// described by a file in the per-user data folder.
#include "printing/bluetooth/platform/framework.h"
#include "printing/bluetooth/platform/simulated_adapter.h"
#include "printing/bluetooth/platform/simulation_config.h"
#include "printing/common/data_dir.h"

namespace kuvari::printing::bluetooth::platform {

std::shared_ptr<Framework> make_default_framework() {
  auto dir = printing::per_user_data_dir();
  return std::make_shared<SimulatedAdapter>(dir ? *dir / kSimulationFileName : std::filesystem::path{});
}

}  // namespace kuvari::printing::bluetooth::platform
