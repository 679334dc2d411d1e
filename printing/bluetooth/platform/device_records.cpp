/*
 * Keeps the discovered-device list in the shared state and turns devices into the C records the
 * layer hands out. The list starts as the paired devices on its first read and is replaced when a
 * scan starts. Each found report carries its scan's generation, so reports from a replaced scan
 * are dropped. A lookup by address tries the framework, then the paired devices, then the
 * discovered list.
 */
#include "printing/bluetooth/platform/device_records.h"

#include <algorithm>
#include <cstring>

#include "printing/bluetooth/platform/address.h"
#include "printing/bluetooth/platform/layer_state.h"

namespace kuvari::printing::bluetooth::platform::layer {
namespace {

// Linear scan; the first device that addresses_equal matches wins.
DevicePtr find_in(const std::vector<DevicePtr>& devices, const std::string& normalised) {
  for (const auto& device : devices) {
    if (addresses_equal(device->address_string(), normalised)) return device;
  }
  return nullptr;
}

// The record is zeroed first, so the unused tail of each text field is zero. A device without a
// name gets its address as its name.
void fill_device(kuvari_bt_device& record, const Device& device) {
  std::memset(&record, 0, sizeof record);
  const std::string address = device.address_string();
  copy_text(record.address, sizeof record.address, address);
  copy_text(record.name, sizeof record.name, device.name().value_or(address));
  record.paired = device.is_paired() ? 1 : 0;
  record.connected = device.is_connected() ? 1 : 0;
}

}  // namespace

std::vector<DevicePtr> discovered_devices(Framework& fw) {
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  // This lazy fill happens only while no scan or install has set the list. A copy is returned, so
  // callers iterate without the lock.
  if (!s.discovered) s.discovered = fw.paired_devices();
  return *s.discovered;
}

void on_device_found(std::uint64_t generation, const DevicePtr& device) {
  if (!device) return;
  auto& s = shared();
  std::lock_guard lock(s.mutex);
  // Dropped when the generation has moved on, or the list was reset by an install.
  if (generation != s.scan_generation || !s.discovered) return;
  const std::string address = device->address_string();
  const bool listed =
      std::ranges::any_of(*s.discovered, [&](const DevicePtr& d) { return d->address_string() == address; });
  // A device already listed under the same address string is not added again; the first report is
  // kept.
  if (!listed) s.discovered->push_back(device);
}

DevicePtr device_by_address(Framework& fw, const char* address) {
  if (address == nullptr) return nullptr;
  const std::string normalised = normalise_address(address);
  // An address that does not normalise finds nothing.
  if (normalised.empty()) return nullptr;
  if (auto device = fw.device_with_address(normalised)) return device;
  if (auto device = find_in(fw.paired_devices(), normalised)) return device;
  // The list is copied under the lock and searched after releasing it.
  std::vector<DevicePtr> discovered;
  {
    auto& s = shared();
    std::lock_guard lock(s.mutex);
    if (s.discovered) discovered = *s.discovered;
  }
  return find_in(discovered, normalised);
}

// Needs a size of at least 1. For example, size 4 with "ABCDEF" gives "ABC".
void copy_text(char* out, std::size_t size, const std::string& text) {
  const std::size_t n = std::min(text.size(), size - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
}

// Fills at most `capacity` records; any further devices are left out. Returns the number written.
int fill_devices(kuvari_bt_device* out, int capacity, const std::vector<DevicePtr>& devices) {
  const auto count = std::min<std::size_t>(devices.size(), static_cast<std::size_t>(capacity));
  for (std::size_t i = 0; i < count; ++i) fill_device(out[i], *devices[i]);
  return static_cast<int>(count);
}

}  // namespace kuvari::printing::bluetooth::platform::layer
