#pragma once
// Shared state of this transport, registered once at start-up: the preferred
// port and the port of the last successful connect, each behind its own lock.
#include <mutex>
#include <optional>
#include <shared_mutex>

#include "printing/common/printer_status.h"
#include "printing/common/records.h"

namespace kuvari::printing::serial {

class PortSlot {
 public:
  std::optional<common::UsbPreferred> get() const {
    std::lock_guard lock(mutex_);
    return value_;
  }
  void set(std::optional<common::UsbPreferred> value) {
    std::lock_guard lock(mutex_);
    value_ = std::move(value);
  }
  // Runs `f` on the slot's value with the lock held.
  template <class F>
  decltype(auto) with_lock(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(value_);
  }

 private:
  mutable std::mutex mutex_;
  std::optional<common::UsbPreferred> value_;
};

struct SerialPrinterState {
  PortSlot preferred;             // in-memory copy of "usb-preferred-printer.json", loaded lazily
  PortSlot connected;             // the port of the last successful connect
  common::SilentPrinters silent;  // ports whose printer gave no status answer since their last connect
  // Writes share it; an idle status read takes it alone and never waits, so
  // the readiness check can neither hold up a print nor make it fail to open.
  std::shared_mutex port_use;
};

}  // namespace kuvari::printing::serial
