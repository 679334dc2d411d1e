#pragma once
// One open serial line: raw 8N1, no flow control, exclusive, non-blocking
// descriptor with bounded waits. Works on real adapters and pseudo-terminals.
#include <chrono>
#include <cstdint>
#include <span>
#include <string>

#include "base/result.h"
#include "printing/serial/unique_fd.h"

namespace kuvari::printing::serial {

// Text of the lock refusal when another holder has the port.
inline constexpr std::string_view kLockRefused = "Unable to acquire exclusive lock on serial port";
inline constexpr std::string_view kTimedOut = "Operation timed out";

class SerialLine {
 public:
  // Errors: the operating system's text, or kLockRefused.
  static Result<SerialLine> open(const std::string& path, int baud_rate);

  SerialLine(SerialLine&&) noexcept = default;
  SerialLine& operator=(SerialLine&&) noexcept = default;
  ~SerialLine();

  // Best effort: pseudo-terminals and some adapters have no modem lines.
  void assert_modem_lines();

  // Fails with kTimedOut when the line accepts nothing for `timeout`.
  Result<void> write_all(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout);

  // Waits until the output queue has drained; fails with kTimedOut when it
  // makes no progress for `timeout`.
  Result<void> drain(std::chrono::milliseconds timeout);

 private:
  explicit SerialLine(UniqueFd fd) : fd_(std::move(fd)) {}
  void release_exclusive();

  UniqueFd fd_;
  bool exclusive_ = false;
};

// The error text of `errno_value` as the operating system words it.
std::string os_error_text(int errno_value);

}  // namespace kuvari::printing::serial
