/*
 * Scores device names by how many receipt-printer keywords they contain, orders a device list for
 * display, and turns one device into the JSON object the interface reads. sort_devices only reads
 * the score field, so scores must be filled in before it runs.
 */
#include "printing/bluetooth/bt_device.h"

#include <algorithm>
#include <limits>

#include "printing/common/text.h"

namespace kuvari::printing::bluetooth {
namespace {

// A device with no rssi sorts as if it reported the lowest int16 reading, so it follows every
// device that reported anything higher.
constexpr std::int32_t kMissingRssi = std::numeric_limits<std::int16_t>::min();

}  // namespace

std::int32_t printer_score(std::string_view name) {
  const std::string lowered = printing::to_lower(name);
  std::int32_t count = 0;
  for (auto keyword : kPrinterKeywords) {
    if (lowered.find(keyword) != std::string::npos) ++count;
  }
  // Each keyword counts once however often it occurs. For example, "Gprinter GP-1324D" lowers to
  // "gprinter gp-1324d", which matches "printer", "gp-" and "gprinter": 3 keywords give 10*3+5 =
  // 35.
  return count == 0 ? 0 : 10 * count + 5;
}

void sort_devices(std::vector<BtDevice>& devices) {
  struct Keyed {
    std::string lowered_name;
    BtDevice device;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(devices.size());
  // Each name is lower-cased once here instead of on every comparison. The devices are moved out,
  // and the vector is refilled in sorted order at the end.
  for (auto& device : devices) keyed.push_back({printing::to_lower(device.name), std::move(device)});
  // Being stable, the sort keeps input order for devices that tie on every key, such as "alpha"
  // and "ALPHA".
  std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
    const BtDevice& x = a.device;
    const BtDevice& y = b.device;
    if (x.reachable != y.reachable) return x.reachable;
    if (x.connected != y.connected) return x.connected;
    if (x.score != y.score) return x.score > y.score;
    const std::int32_t rx = x.rssi.value_or(kMissingRssi);
    const std::int32_t ry = y.rssi.value_or(kMissingRssi);
    if (rx != ry) return rx > ry;
    return a.lowered_name < b.lowered_name;  // byte order, a prefix first
  });
  devices.clear();
  for (auto& entry : keyed) devices.push_back(std::move(entry.device));
}

Json to_json(const BtDevice& device) {
  return Json{{"id", device.id},
              {"name", device.name},
              {"paired", device.paired},
              {"connected", device.connected},
              {"rssi", device.rssi ? Json(*device.rssi) : Json(nullptr)},
              {"reachable", device.reachable},
              {"isLikelyThermal", device.is_likely_thermal},
              {"score", device.score}};
}

}  // namespace kuvari::printing::bluetooth
