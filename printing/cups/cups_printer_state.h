#pragma once
// Shared state of this transport, registered once at start-up: the in-memory
// copy of the preferred queue, filled lazily from its settings file.
#include "printing/cups/preferred_store.h"

namespace kuvari::printing::cups {

struct CupsPrinterState {
  PreferredQueueStore preferred{kPreferredFile};
};

}  // namespace kuvari::printing::cups
