#pragma once
#include "printing/serial/usb_printer_state.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::printing::serial {

void register_serial_commands(shell::CommandRegistry& registry, UsbPrinterState& state);

}  // namespace kuvari::printing::serial
