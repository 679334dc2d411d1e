#pragma once
// The printer's own real-time status (ESC/POS DLE EOT) over a two-way link:
// the request bytes, the decoder of the answers, the operator's messages, and
// the memory of printers that never answer, and the order of one print between
// two questions. No I/O here; each transport does its own exchange.
#include <array>
#include <chrono>
#include <cstdint>
#include <expected>
#include <mutex>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "base/result.h"

namespace kuvari::printing {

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

// Declared with the print trace (print_trace.h), which reads this header.
void trace_printer_status(std::string_view status);
void trace_printer_status(const StatusReading& reading);

// How a transport's failure type carries the printer's own refusal: a message, or the type's
// `printer_refusal(message)`.
template <class Error>
Error printer_refusal_as(std::string message) {
  if constexpr (std::is_same_v<Error, std::string>)
    return message;
  else
    return Error::printer_refusal(std::move(message));
}

// One ticket between two questions to the printer. `ask()` gives the printer's answer now
// (std::expected<StatusReading, E>), `write()` sends the bytes (std::expected<void, E>). A printer
// known to be silent is not asked; one that reports trouble before gets nothing; once the bytes are
// out only what it reports counts, never a question that failed. What it said goes to the trace.
template <class Ask, class Write>
std::invoke_result_t<Write&> print_with_status(const std::string& key, SilentPrinters& silent, Ask&& ask,
                                               Write&& write) {
  using Error = typename std::invoke_result_t<Write&>::error_type;
  const bool asking = !silent.contains(key);
  if (!asking) trace_printer_status("silent");
  if (asking) {
    auto before = ask();
    if (!before) return std::unexpected(std::move(before.error()));
    silent.record(key, before->has_value());
    trace_printer_status(*before);
    if (*before) {
      if (auto refusal = blocking_message(**before); !refusal.empty())
        return std::unexpected(printer_refusal_as<Error>(std::move(refusal)));
    }
  }
  if (auto written = write(); !written) return written;
  if (asking && !silent.contains(key)) {
    if (auto after = ask(); after && *after) {
      trace_printer_status(*after);
      if (auto lost = after_print_message(**after); !lost.empty())
        return std::unexpected(printer_refusal_as<Error>(std::move(lost)));
    }
  }
  return {};
}

}  // namespace kuvari::printing
