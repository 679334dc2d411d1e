#pragma once
// Shared state of this transport, registered once at start-up: the in-memory
// copy of the preferred printer, loaded lazily from its file. The connection
// itself lives in the platform layer.
#include "printing/bluetooth/preferred_printer_store.h"
#include "printing/common/printer_status.h"

namespace kuvari::printing::bluetooth {

struct BluetoothPrinterState {
  PreferredPrinterStore preferred{kPreferredFile};
  printing::SilentPrinters silent;  // printers that gave no status answer since they were last connected
};

}  // namespace kuvari::printing::bluetooth
