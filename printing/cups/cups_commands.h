#pragma once
#include <string>

#include "printing/common/command_set.h"
#include "printing/cups/cups_paths.h"
#include "printing/cups/cups_printer_state.h"
#include "printing/cups/raw_print.h"

namespace kuvari::printing::cups {

// What the commands reach outside the process; tests point it elsewhere.
struct CupsEnvironment {
  RawPrintRoads roads;          // file-system paths and the USB writer
  std::string driver_page_url;  // the maker's driver download page
};

// This platform's paths, libusb for USB queues (remembering silent printers in `state`), the given
// driver page. `state` must outlive the environment.
CupsEnvironment default_cups_environment(std::string_view driver_page_url, CupsPrinterState& state);

// The ten cups_ commands. `state` must outlive the bodies.
printing::CommandSet cups_commands(CupsPrinterState& state, CupsEnvironment environment);

}  // namespace kuvari::printing::cups
