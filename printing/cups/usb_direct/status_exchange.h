#pragma once
// The printer's own status (DLE EOT) over its bulk IN endpoint, asked before
// and after a ticket. A printer that does not answer in time is remembered
// until it is plugged in again, so later prints do not wait for it.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "printing/common/printer_status.h"
#include "printing/cups/usb_direct/usb_bus.h"

namespace kuvari::printing::cups::usb_direct {

// The last bulk IN endpoint of the interface's alternate settings, Printer
// class first.
std::optional<std::uint8_t> bulk_in_endpoint(const ConfigInfo& config, std::uint8_t interface_number);

// Sends the four requests on `out` and reads the four answers on `in` within `bound`.
printing::StatusReading read_printer_status(UsbHandle& handle, std::uint8_t out, std::uint8_t in,
                                            std::chrono::milliseconds bound = printing::kStatusAnswerTimeout);

// Whether a failure is the printer's own report (paper, cover, off-line,
// error): another road to the same printer would not help.
bool is_printer_status_message(std::string_view message);

}  // namespace kuvari::printing::cups::usb_direct
