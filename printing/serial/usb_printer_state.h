#pragma once
// Shared state of this transport, registered once at start-up.
#include <mutex>

namespace kuvari::printing::serial {

struct UsbPrinterState {
  std::mutex mutex;
};

}  // namespace kuvari::printing::serial
