#pragma once
// The printer's own real-time status (ESC/POS DLE EOT) over a two-way link:
// the request bytes, the decoder of the answers, the operator's messages, and
// the memory of printers that never answer. No I/O here; each transport does
// its own exchange.
#include <array>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kuvari::common {

// What DLE EOT n asks: 1 printer, 2 off-line cause, 3 error cause, 4 paper sensor.
enum class StatusQuery : std::uint8_t { printer = 1, offline_cause = 2, error_cause = 3, paper_sensor = 4 };

inline constexpr std::size_t kStatusQueryCount = 4;

// How long a printer may take to answer the whole exchange before it counts as
// silent. Real printers answer within a few milliseconds.
inline constexpr std::chrono::milliseconds kStatusAnswerTimeout{150};

std::array<std::uint8_t, 3> status_request(StatusQuery query);

// The four requests n = 1…4 back to back; the printer answers one byte each, in order.
std::array<std::uint8_t, 3 * kStatusQueryCount> full_status_request();

// Every status byte has bits 1 and 4 set and bits 0 and 7 clear.
bool is_status_byte(std::uint8_t byte);

enum class PrinterCondition { ok, paper_end, cover_open, offline, error };

struct PrinterStatus {
  PrinterCondition condition = PrinterCondition::ok;
  bool paper_near_end = false;  // a warning only
  bool operator==(const PrinterStatus&) const = default;
};

// nullopt means the printer gave no usable answer: print as if nobody asked.
using StatusReading = std::optional<PrinterStatus>;

// `answers` holds the bytes read back after full_status_request(), one per
// query in order. Anything but four well-formed status bytes reads as no answer.
StatusReading decode_status(std::span<const std::uint8_t> answers);

// The Portuguese message that stops a print before sending; empty when the
// printer may print (ok, or only near the end of the paper).
std::string blocking_message(const PrinterStatus& status);

// The message that marks a print failed when the printer reports it after the
// bytes went out (paper end or an error); empty otherwise.
std::string after_print_message(const PrinterStatus& status);

inline constexpr std::string_view kPaperNearEndWarning = "Papel da impressora perto do fim.";

// Stable names for replies to the interface: "ok", "paper-end", "cover-open",
// "offline", "error"; "silent" for no answer.
std::string_view condition_name(PrinterCondition condition);
std::string_view reading_name(const StatusReading& reading);

// The reply of a status command: {"status": reading_name, "paperNearEnd": bool}.
Json status_json(const StatusReading& reading);

// Devices that never answered since they were last connected, so later
// prints to them skip the request and pay nothing. A device that answered
// once is not written off by a late answer. Safe to share between workers.
class SilentPrinters {
 public:
  bool contains(const std::string& device) const;
  // What one request got: an answer, or nothing within the bound.
  void record(const std::string& device, bool answered);
  void forget(const std::string& device);

 private:
  mutable std::mutex mutex_;
  std::set<std::string, std::less<>> silent_;
  std::set<std::string, std::less<>> heard_;
};

}  // namespace kuvari::common
