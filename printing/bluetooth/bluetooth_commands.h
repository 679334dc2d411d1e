#pragma once
#include "printing/bluetooth/bluetooth_printer_state.h"
#include "printing/common/command_set.h"

namespace kuvari::printing::bluetooth {

// The bt_ commands. `state` must outlive the bodies. The platform
// layer drives the framework installed with platform::install_framework, or
// the platform's default one (the simulated adapter on Linux).
printing::CommandSet bluetooth_commands(BluetoothPrinterState& state);

}  // namespace kuvari::printing::bluetooth
