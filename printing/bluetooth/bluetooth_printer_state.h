#pragma once
// Shared state of this transport, registered once at start-up: the in-memory
// copy of the preferred printer, loaded lazily from its file. The connection
// itself lives in the platform layer.
#include <mutex>
#include <optional>

#include "printing/common/records.h"

namespace kuvari::printing::bluetooth {

class PreferredSlot {
 public:
  // Runs `f` on the slot's value with the lock held.
  template <class F>
  decltype(auto) with_lock(F&& f) {
    std::lock_guard lock(mutex_);
    return std::forward<F>(f)(value_);
  }

 private:
  std::mutex mutex_;
  std::optional<common::PreferredDevice> value_;
};

struct BluetoothPrinterState {
  PreferredSlot preferred;
};

}  // namespace kuvari::printing::bluetooth
