#pragma once
// ESC/POS bytes straight to a USB receipt printer named by a CUPS device URI:
// find it on the bus, claim its printer interface, write its bulk OUT
// endpoint in small chunks, recovering from stalls.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"
#include "printing/cups/usb_direct/status_exchange.h"
#include "printing/cups/usb_direct/usb_bus.h"

namespace kuvari::printing::cups::usb_direct {

struct UsbUriTarget {
  std::string vendor;
  std::string product;
  std::optional<std::string> serial;
  bool operator==(const UsbUriTarget&) const = default;
};

Result<UsbUriTarget> parse_usb_uri(std::string_view uri);

enum class UsbMatchScore { None = 0, PrinterClassOnly = 1, KnownVidPid = 2, Strings = 3, Serial = 4 };

std::string_view score_name(UsbMatchScore score);

using VidPid = std::pair<std::uint16_t, std::uint16_t>;

std::vector<VidPid> known_vid_pid_for_uri(const UsbUriTarget& target);

// Any alternate setting of class 7 (Printer) with a bulk OUT endpoint, read
// without opening the device.
bool device_has_printer_class(UsbDevice& device);

// Index 0, a failed read, text that is not UTF-8 or blank text → nothing.
std::optional<std::string> usb_string(UsbHandle& handle, std::uint8_t index);

// libusb's text for a result code.
std::string usb_error_text(int code);

struct DeviceStrings {
  std::optional<std::string> manufacturer, product, serial;
};

UsbMatchScore score_device(const UsbUriTarget& target, VidPid ids, const DeviceStrings& strings, bool printer_class);

struct EndpointChoice {
  std::uint8_t interface_number = 0;
  std::uint8_t endpoint = 0;
  std::uint16_t max_packet_size = 0;
  bool printer_class = false;
  bool operator==(const EndpointChoice&) const = default;
};

std::optional<EndpointChoice> choose_endpoint(const ConfigInfo& config);

using Sleeper = std::function<void(std::chrono::milliseconds)>;

void real_sleep(std::chrono::milliseconds duration);

// With a bulk IN endpoint the printer is asked for its status before the
// ticket (paper end, cover open, off-line or error stop it) and after it
// (paper end or error fail it); a printer that does not answer is printed to
// as it is, and `silent` remembers it.
Result<void> write_direct(UsbBus& bus, std::string_view uri, std::span<const std::uint8_t> bytes, const Sleeper& sleep,
                          printing::SilentPrinters& silent);

}  // namespace kuvari::printing::cups::usb_direct
