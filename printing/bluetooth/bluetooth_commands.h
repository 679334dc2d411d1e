#pragma once
#include "printing/bluetooth/bluetooth_printer_state.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::printing::bluetooth {

// The eleven bt_ commands. `state` must outlive the registry. The platform
// layer drives the framework installed with platform::install_framework, or
// the platform's default one (the simulated adapter on Linux).
void register_bluetooth_commands(shell::CommandRegistry& registry, BluetoothPrinterState& state);

}  // namespace kuvari::printing::bluetooth
