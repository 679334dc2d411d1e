#pragma once
// USB line printers (/dev/usb/lp*). The kernel's driver takes a write at once and sends it on
// afterwards, and closing the device cancels a transfer still on its way: a ticket counts as
// delivered only once the driver reports the last transfer done (the device is writable again).
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "base/result.h"

namespace kuvari::printing::serial {

// The printer's port status byte (LPGETSTATUS), or nullopt when the device cannot say.
using LinePrinterStatusReader = std::function<std::optional<int>(int fd)>;
std::optional<int> read_lp_status(int fd);

// Writes `bytes` to an open, non-blocking line-printer descriptor and waits, within `limit`
// without progress, until the driver has sent them. Refuses a printer out of paper before
// writing, and fails when it reports running out afterwards. Errors are ready for the operator.
Result<void> deliver_to_line_printer(int fd, const std::string& path, std::span<const std::uint8_t> bytes,
                                     std::chrono::milliseconds limit,
                                     const LinePrinterStatusReader& status = read_lp_status);

// Opens the device at `path` (never creating anything there) and delivers `bytes` to it.
Result<void> write_line_printer(const std::string& path, std::span<const std::uint8_t> bytes,
                                std::chrono::milliseconds limit);

}  // namespace kuvari::printing::serial
