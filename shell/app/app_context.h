#pragma once
// Everything the commands share for the life of the process: the three
// transport states, registered once at start-up, and the command registry.
#include "printing/bluetooth/bluetooth_printer_state.h"
#include "printing/cups/cups_printer_state.h"
#include "printing/serial/serial_printer_state.h"
#include "shell/bridge/command_registry.h"
#include "shell/log/app_log.h"

namespace kuvari::shell {

struct AppContext {
  printing::bluetooth::BluetoothPrinterState bluetooth;
  printing::serial::SerialPrinterState usb;
  printing::cups::CupsPrinterState cups;
};

// The registry of every command body (the printer commands, the log's two and
// the opener), bound to the context's states and the log.
CommandRegistry build_command_registry(AppContext& context, log::AppLog& log);

}  // namespace kuvari::shell
