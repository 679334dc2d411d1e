#pragma once
// Shared state of this transport, registered once at start-up: the in-memory
// copy of the preferred queue, filled lazily from its settings file, and the
// USB printers that gave no status answer.
#include "printing/common/printer_status.h"
#include "printing/cups/preferred_store.h"

namespace kuvari::printing::cups {

struct CupsPrinterState {
  PreferredQueueStore preferred{kPreferredFile};
  printing::SilentPrinters silent;  // direct-USB printers that gave no status answer since they were plugged in
};

}  // namespace kuvari::printing::cups
