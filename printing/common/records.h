#pragma once
// Settings records shared by the bridge (arguments) and the settings files.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"

namespace kuvari::printing {

// Default printer transport connected at start-up: "bluetooth", "usb" or "none".
struct PrintPrefs {
  std::string auto_connect = "none";
  bool operator==(const PrintPrefs&) const = default;
};

struct UsbPreferred {
  std::string path;
  std::string name;
  std::optional<std::uint8_t> paper_width;
  bool operator==(const UsbPreferred&) const = default;
};

struct CupsPreferred {
  std::string name;
  std::string display_name;
  std::optional<std::uint8_t> paper_width;
  bool operator==(const CupsPreferred&) const = default;
};

struct PreferredDevice {
  std::string id;
  std::string name;
  std::optional<std::uint8_t> paper_width;
  bool operator==(const PreferredDevice&) const = default;
};

// A record is stored whole and read at every start: a name longer than a
// printer name can be, or a path longer than a system path, is refused.
inline constexpr std::size_t kMaxNameBytes = 255;
inline constexpr std::size_t kMaxPathBytes = 4096;
inline Result<void> check_lengths(const PrintPrefs&) {
  return {};
}
Result<void> check_lengths(const UsbPreferred& preferred);
Result<void> check_lengths(const CupsPreferred& preferred);
Result<void> check_lengths(const PreferredDevice& preferred);

Json to_json(const PrintPrefs& prefs);
Json to_json(const UsbPreferred& preferred);
Json to_json(const CupsPreferred& preferred);
Json to_json(const PreferredDevice& preferred);

// Decoders give the deserializer-style reason on failure. Unknown keys are
// ignored; a null optional field counts as absent.
Result<PrintPrefs> decode_print_prefs(const Json& value);
Result<UsbPreferred> decode_usb_preferred(const Json& value);
Result<CupsPreferred> decode_cups_preferred(const Json& value);
Result<PreferredDevice> decode_preferred_device(const Json& value);

}  // namespace kuvari::printing
