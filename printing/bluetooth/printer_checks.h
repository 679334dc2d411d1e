#pragma once
// The connected printer's own status around a ticket: asked before sending
// (a printer that cannot print stops the ticket with the reason) and after
// (paper that ran out while printing fails it). A printer that never answers
// is printed to as before and not asked again until it is connected again.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "printing/bluetooth/platform_operations.h"
#include "printing/common/printer_status.h"

namespace kuvari::printing::bluetooth {

// One key per device, whatever form its address arrives in.
std::string silent_key(std::string_view address);

// bt_print_raw: `bytes` to the connected printer, checked as above.
BtResult<void> print_checked(std::span<const std::uint8_t> bytes, printing::SilentPrinters& silent);

// The idle connected printer's status, for the readiness check; silent
// printers are not asked.
BtResult<printing::StatusReading> connected_printer_status(printing::SilentPrinters& silent);

}  // namespace kuvari::printing::bluetooth
