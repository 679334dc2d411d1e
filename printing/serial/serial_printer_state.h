#pragma once
// Shared state of this transport, registered once at start-up: the preferred
// port and the port of the last successful connect, each behind its own lock.
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "printing/common/printer_status.h"
#include "printing/common/records.h"
#include "printing/serial/preferred_port_store.h"

namespace kuvari::printing::serial {

class PortSlot {
 public:
  std::optional<printing::UsbPreferred> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(std::optional<printing::UsbPreferred> value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<printing::UsbPreferred> value_;
};

struct SerialPrinterState {
  PreferredPortStore preferred{kPreferredFile};  // "usb-preferred-printer.json" and its copy, loaded lazily
  PortSlot connected;                            // the port of the last successful connect
  printing::SilentPrinters silent;               // ports whose printer gave no status answer since their last connect
  // Writes share it; an idle status read takes it alone and never waits, so
  // the readiness check can neither hold up a print nor make it fail to open.
  std::shared_mutex port_use;
};

}  // namespace kuvari::printing::serial
