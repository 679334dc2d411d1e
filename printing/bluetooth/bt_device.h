#pragma once
// The device record handed to the interface, its printer-likelihood score and
// the listing order.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kuvari::printing::bluetooth {

struct BtDevice {
  std::string id;  // the address as the platform reports it
  std::string name;
  bool paired = false;
  bool connected = false;
  std::optional<std::int16_t> rssi;
  bool reachable = true;
  bool is_likely_thermal = false;
  std::int32_t score = 0;
  bool operator==(const BtDevice&) const = default;
};

// Name fragments of receipt printers, matched against the lower-cased name.
inline constexpr std::array<std::string_view, 22> kPrinterKeywords{
    "printer",           "pos",        "thermal", "rpp",    "mtp",     "innerprinter", "xp-",   "gp-",      "epson",
    "bluetooth printer", "bt printer", "receipt", "escpos", "esc/pos", "imin",         "sunmi", "gprinter", "xprinter",
    "bixolon",           "zebra",      "citizen", "star "};

// 10 per keyword found (overlaps all count), plus 5 when any was found.
std::int32_t printer_score(std::string_view name);

// Stable: reachable, connected, score, rssi (higher first), then lower-cased name.
void sort_devices(std::vector<BtDevice>& devices);

Json to_json(const BtDevice& device);

}  // namespace kuvari::printing::bluetooth
