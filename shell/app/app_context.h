#pragma once
// Everything the commands share for the life of the process: the three
// transport states, registered once at start-up, and the command registry.
#include "printing/bluetooth/bluetooth_printer_state.h"
#include "printing/cups/cups_printer_state.h"
#include "printing/serial/serial_printer_state.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::shell {

struct AppContext {
  printing::bluetooth::BluetoothPrinterState bluetooth;
  printing::serial::SerialPrinterState usb;
  printing::cups::CupsPrinterState cups;
};

// The registry of every command body (the thirty printer commands and the
// opener), bound to the context's states.
CommandRegistry build_command_registry(AppContext& context);

}  // namespace kuvari::shell
