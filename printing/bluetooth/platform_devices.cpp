/*
 * Turns the platform layer's fixed-size records into scored, sorted BtDevice values, reading each
 * text field up to its first NUL.
 */
#include "printing/bluetooth/platform_devices.h"

#include <algorithm>
#include <cstring>

#include "printing/common/text.h"

namespace kuvari::printing::bluetooth {

std::string cstr_from_buf(std::span<const char> buffer) {
  const auto end = std::ranges::find(buffer, '\0');
  return printing::utf8_lossy(std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.begin())));
}

std::vector<BtDevice> to_devices(std::span<const kuvari_bt_device> records, std::size_t count) {
  // Both the span and the caller's count are capped at kMaxDevices: a count of 100 over 64 records
  // reads 64.
  const std::size_t limit = std::min({records.size(), count, kMaxDevices});
  std::vector<BtDevice> devices;
  for (const auto& record : records.first(limit)) {
    BtDevice device;
    device.id = cstr_from_buf(record.address);
    // A skipped record still uses up part of the limit.
    if (device.id.empty()) continue;
    device.name = cstr_from_buf(record.name);
    device.paired = record.paired != 0;
    device.connected = record.connected != 0;
    device.score = printer_score(device.name);
    device.is_likely_thermal = device.score > 9;
    devices.push_back(std::move(device));
  }
  sort_devices(devices);
  return devices;
}

}  // namespace kuvari::printing::bluetooth
