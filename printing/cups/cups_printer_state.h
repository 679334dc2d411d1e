#pragma once
// Shared state of this transport, registered once at start-up.
#include <mutex>

namespace kuvari::printing::cups {

struct CupsPrinterState {
  std::mutex mutex;
};

}  // namespace kuvari::printing::cups
