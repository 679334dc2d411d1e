#pragma once
// USB printers that CUPS reports, and whether a queue already uses them.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "printing/cups/cups_paths.h"
#include "printing/cups/cups_printer.h"

namespace kuvari::printing::cups {

struct CupsUsbDevice {
  std::string uri;
  std::string display_name;
  std::optional<std::string> queue_name;
  bool is_thermal = false;
  bool queued = false;
  bool operator==(const CupsUsbDevice&) const = default;
};

Json to_json(const CupsUsbDevice& device);

// Percent decoding, one Latin-1 character per byte (as CUPS URIs carry them).
std::string urlencoding_decode(std::string_view text);

// "usb://EPSON/TM-T20%20II?serial=1" → "EPSON TM T20 II".
std::string display_name_from_usb_uri(std::string_view uri);

// The usb:// URIs of `lpinfo -v` output, in order.
std::vector<std::string> usb_uris_from_lpinfo(std::string_view text);

// Records for the URIs, matched against the queues, sorted.
std::vector<CupsUsbDevice> usb_devices_from(const std::vector<std::string>& uris,
                                            const std::vector<CupsPrinter>& queues);

Result<std::vector<CupsUsbDevice>> list_usb_devices_sync(const CupsPaths& paths);

}  // namespace kuvari::printing::cups
