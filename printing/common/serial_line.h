#pragma once
// One open serial line: raw 8N1, no flow control, exclusive, non-blocking
// descriptor with bounded waits. Works on real adapters and pseudo-terminals.
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "base/errno_text.h"
#include "base/result.h"
#include "base/unique_fd.h"

namespace kuvari::printing {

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
  // `accepted`, when given, receives how many bytes the line took, also on failure.
  Result<void> write_all(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout,
                         std::size_t* accepted = nullptr);

  // Drops whatever the far end sent and nobody read yet.
  void discard_input();

  // Reads until `into` is full or `deadline` passes; returns how many bytes came.
  std::size_t read_until(std::span<std::uint8_t> into, std::chrono::steady_clock::time_point deadline);

  // Waits until the output queue has drained; fails with kTimedOut when it
  // makes no progress for `timeout`, or when the driver still holds bytes
  // `timeout` after the queue emptied (what is left is discarded).
  Result<void> drain(std::chrono::milliseconds timeout);

 private:
  explicit SerialLine(UniqueFd fd) : fd_(std::move(fd)) {}
  void release_exclusive();
  Result<void> drain_driver(std::chrono::milliseconds timeout);

  UniqueFd fd_;
  bool exclusive_ = false;
  // Output of ours that failed to go out is dropped on close: the port closes at once instead
  // of waiting for it (up to 30 s on a serial port), and no half ticket trickles out later.
  bool discard_output_ = false;
};

// Writes everything to a non-blocking descriptor. Fails with kTimedOut when
// the device takes nothing for `stall_limit`, else with the system's text.
Result<void> write_all_bounded(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds stall_limit,
                               std::size_t* accepted = nullptr);

// tcdrain(fd) with a watchdog: `drain` runs on its own thread over a copy of
// the descriptor; when it has not returned after `limit`, the output still
// queued is discarded so that it returns, the port's lock is let go (the copy still holds the
// descriptor, and with it the lock), and the call fails with kTimedOut.
using DrainCall = std::function<int(int fd)>;
Result<void> drain_within(int fd, std::chrono::milliseconds limit, const DrainCall& drain = ::tcdrain);

}  // namespace kuvari::printing
