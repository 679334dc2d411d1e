#pragma once
#include "printing/bluetooth/bluetooth_printer_state.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::printing::bluetooth {

void register_bluetooth_commands(shell::CommandRegistry& registry, BluetoothPrinterState& state);

}  // namespace kuvari::printing::bluetooth
