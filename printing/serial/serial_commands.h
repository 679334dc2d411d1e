#pragma once
#include <memory>

#include "printing/common/command_set.h"
#include "printing/serial/device_writer.h"
#include "printing/serial/port_discovery.h"
#include "printing/serial/port_enumerator.h"
#include "printing/serial/serial_printer_state.h"

namespace kuvari::printing::serial {

struct SerialConfig {
  SerialPaths paths;                                 // the app uses "/dev"
  LineTiming timing;                                 // the app uses the defaults
  std::shared_ptr<const PortEnumerator> enumerator;  // null: libserialport
};

// The usb_ commands. `state` must outlive the bodies.
printing::CommandSet serial_commands(SerialPrinterState& state, SerialConfig config = {});

}  // namespace kuvari::printing::serial
