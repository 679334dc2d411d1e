/*
 * Finds a printer interface's bulk IN endpoint and runs one DLE EOT status exchange over a
 * UsbHandle. The whole request goes out on the OUT endpoint in one bulk transfer. Bulk reads then
 * gather answer bytes until kStatusQueryCount have come or the shared deadline runs out, and
 * decode_status judges what arrived. is_printer_status_message tells whether a failure text is one
 * of the printer's own status messages.
 */
#include "printing/cups/usb_direct/status_exchange.h"

#include <vector>

namespace kuvari::printing::cups::usb_direct {
namespace {

// Bulk transfer type is 2 in the low two bits of bmAttributes, and IN has bit 0x80 of the address
// set: 0x82 passes, 0x01 does not.
bool is_bulk_in(const EndpointInfo& ep) {
  return (ep.attributes & 0x03) == 2 && (ep.address & 0x80) != 0;
}

// Time left until the one deadline, clamped to 0 once past it, so the send and every read share
// `bound` instead of each getting it anew.
unsigned millis_left(std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  return left.count() > 0 ? static_cast<unsigned>(left.count()) : 0;
}

}  // namespace

std::optional<std::uint8_t> bulk_in_endpoint(const ConfigInfo& config, std::uint8_t interface_number) {
  std::optional<std::uint8_t> found;
  bool from_printer_class = false;
  for (const auto& interface : config.interfaces) {
    for (const auto& alt : interface.alt_settings) {
      if (alt.interface_number != interface_number) continue;
      const bool printer = alt.interface_class == kPrinterClass;
      // Once a Printer-class endpoint is found, other classes can no longer replace it, but a
      // later Printer-class one still can, so the last one wins.
      if (from_printer_class && !printer) continue;
      for (const auto& ep : alt.endpoints) {
        if (!is_bulk_in(ep)) continue;
        found = ep.address;
        from_printer_class = printer;
      }
    }
  }
  return found;
}

printing::StatusReading read_printer_status(UsbHandle& handle, std::uint8_t out, std::uint8_t in,
                                            std::chrono::milliseconds bound) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  auto request = printing::full_status_request();
  int sent = 0;
  const int size = static_cast<int>(request.size());
  // A failed or short send means the printer never got the whole request, so there is no reading
  // at all rather than a partial one.
  if (handle.bulk_transfer(out, request.data(), size, &sent, millis_left(deadline)) != kUsbSuccess || sent != size)
    return std::nullopt;
  std::vector<std::uint8_t> answers;
  while (answers.size() < printing::kStatusQueryCount) {
    const unsigned left = millis_left(deadline);
    if (left == 0) break;
    std::uint8_t buffer[64];
    int got = 0;
    const int rc = handle.bulk_read(in, buffer, static_cast<int>(sizeof buffer), &got, left);
    // Bytes from a failed read are still kept; a timeout or error ends the loop with whatever has
    // arrived.
    answers.insert(answers.end(), buffer, buffer + std::max(got, 0));
    if (rc != kUsbSuccess) break;
  }
  return printing::decode_status(answers);
}

bool is_printer_status_message(std::string_view message) {
  using printing::PrinterCondition;
  // Each blocking condition is built as a status and matched by exact text against both messages
  // it produces.
  for (auto condition : {PrinterCondition::paper_end, PrinterCondition::cover_open, PrinterCondition::offline,
                         PrinterCondition::error}) {
    const printing::PrinterStatus status{.condition = condition};
    if (message == printing::blocking_message(status) || message == printing::after_print_message(status)) return true;
  }
  return false;
}

}  // namespace kuvari::printing::cups::usb_direct
