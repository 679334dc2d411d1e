#pragma once
// Delivers raw printer bytes to a serial port or a line-printer device file.
// Nothing stays open between calls: every write opens, writes and closes.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "printing/common/printer_status.h"

namespace kuvari::printing::serial {

inline constexpr std::array<int, 5> kProbeBaudRates = {9600, 115200, 19200, 38400, 57600};

struct LineTiming {
  std::chrono::milliseconds io_timeout{4000};
  std::chrono::milliseconds settle_before_write{200};
  std::chrono::milliseconds settle_after_flush{100};
  std::chrono::milliseconds status_answer{printing::kStatusAnswerTimeout};
};

// Why sending a ticket failed, as the operator reads it: a line that took
// nothing for `limit` while writing, or did not finish sending within it.
// Other errors keep the system's text.
enum class SendStage { write, drain };
std::string send_failure_reason(SendStage stage, const std::string& error, std::chrono::milliseconds limit);

// The message for a Bluetooth serial port chosen on the wired tab.
std::string bluetooth_port_message(std::string_view path);

// Whether something exists at `path` (links resolved).
bool path_exists(const std::string& path);

// Whether `path`, links resolved, is a character device.
bool is_character_device(const std::string& path);
std::string not_a_device_message(std::string_view path);
std::string not_a_printer_port_message(std::string_view path);

// Serial ports are tried at the next probe rate only while opening fails;
// line-printer files are written once. With `silent` given, a serial printer
// is asked for its status before and after the bytes (unless it is known not
// to answer): a stopped printer fails the print with its message, and one
// that gives no answer is remembered in `silent`. Errors are ready for the
// operator.
Result<void> write_to_device(const std::string& path, std::span<const std::uint8_t> bytes,
                             const LineTiming& timing = {}, printing::SilentPrinters* silent = nullptr);

// The status of an idle printer, asked at the first probe rate. Silent for a
// printer known not to answer (not asked again) and for line printers.
Result<printing::StatusReading> read_device_status(const std::string& path, const LineTiming& timing,
                                                   printing::SilentPrinters& silent);

}  // namespace kuvari::printing::serial
