#pragma once
#include <memory>

#include "printing/serial/device_writer.h"
#include "printing/serial/port_discovery.h"
#include "printing/serial/port_enumerator.h"
#include "printing/serial/usb_printer_state.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::printing::serial {

struct SerialConfig {
  SerialPaths paths;                                 // the app uses "/dev"
  LineTiming timing;                                 // the app uses the defaults
  std::shared_ptr<const PortEnumerator> enumerator;  // null: libserialport
};

// The seven usb_ commands. `state` must outlive the registry.
void register_serial_commands(shell::CommandRegistry& registry, UsbPrinterState& state, SerialConfig config = {});

}  // namespace kuvari::printing::serial
