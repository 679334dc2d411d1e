#pragma once
#include <string>

#include "printing/cups/cups_paths.h"
#include "printing/cups/cups_printer_state.h"
#include "printing/cups/raw_print.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::printing::cups {

// What the commands reach outside the process; tests point it elsewhere.
struct CupsEnvironment {
  RawPrintRoads roads;          // file-system paths and the USB writer
  std::string driver_page_url;  // the maker's driver download page
};

// This platform's paths, libusb for USB queues, the build's driver page.
CupsEnvironment default_cups_environment();

void register_cups_commands(shell::CommandRegistry& registry, CupsPrinterState& state);
void register_cups_commands(shell::CommandRegistry& registry, CupsPrinterState& state, CupsEnvironment environment);

}  // namespace kuvari::printing::cups
