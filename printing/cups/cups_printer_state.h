#pragma once
// Shared state of this transport, registered once at start-up: the in-memory
// copy of the preferred queue, filled lazily from its settings file.
#include <mutex>
#include <optional>

#include "printing/common/records.h"

namespace kuvari::printing::cups {

struct CupsPrinterState {
  std::mutex mutex;
  std::optional<common::CupsPreferred> preferred;
};

}  // namespace kuvari::printing::cups
