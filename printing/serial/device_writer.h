#pragma once
// Delivers raw printer bytes to a serial port or a line-printer device file.
// Nothing stays open between calls: every write opens, writes and closes.
#include <array>
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"

namespace kuvari::printing::serial {

inline constexpr std::array<int, 5> kProbeBaudRates = {9600, 115200, 19200, 38400, 57600};

struct LineTiming {
  std::chrono::milliseconds io_timeout{4000};
  std::chrono::milliseconds settle_before_write{200};
  std::chrono::milliseconds settle_after_flush{100};
};

// The message for a Bluetooth serial port chosen on the wired tab.
std::string bluetooth_port_message(std::string_view path);

// Whether something exists at `path` (links resolved).
bool path_exists(const std::string& path);

// Whether `path`, links resolved, is a character device.
bool is_character_device(const std::string& path);
std::string not_a_device_message(std::string_view path);

// Serial ports are tried at each probe rate in turn; line-printer files are
// written once. Errors are ready for the operator.
Result<void> write_to_device(const std::string& path, std::span<const std::uint8_t> bytes,
                             const LineTiming& timing = {});

}  // namespace kuvari::printing::serial
