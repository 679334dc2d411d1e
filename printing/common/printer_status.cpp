/*
 * Builds DLE EOT status requests and reads the printer's one-byte answers into a condition and a
 * paper-near-end flag. That reading then becomes operator messages, log names and JSON.
 * SilentPrinters records, under a lock, which devices have answered and which have only stayed
 * silent. A reading is nullopt when the answers are not all well-formed status bytes, and
 * reading_name calls that silent.
 */
#include "printing/common/printer_status.h"

#include <algorithm>

namespace kuvari::printing {
namespace {

constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;

constexpr std::uint8_t bit(int n) {
  return static_cast<std::uint8_t>(1U << n);
}

// n = 1
constexpr std::uint8_t kOffline = bit(3);
// n = 2
constexpr std::uint8_t kCoverOpen = bit(2);
constexpr std::uint8_t kStoppedByPaperEnd = bit(5);
constexpr std::uint8_t kErrorOccurred = bit(6);
// n = 3: mechanical, auto-cutter, unrecoverable, auto-recoverable
constexpr std::uint8_t kAnyError = bit(2) | bit(3) | bit(5) | bit(6);
// n = 4: each sensor is reported on two bits; either one set counts
constexpr std::uint8_t kNearEnd = bit(2) | bit(3);
constexpr std::uint8_t kPaperAbsent = bit(5) | bit(6);

// The checks run in a fixed order and the first match wins. With a second answer of 0x16 (cover
// bit) and a fourth of 0x72 (paper absent), the result is cover_open, not paper_end.
PrinterCondition condition_of(std::span<const std::uint8_t, kStatusQueryCount> a) {
  const auto printer = a[0], offline_cause = a[1], error_cause = a[2], paper = a[3];
  // Cover first: with the cover open the paper sensor often reads empty too.
  if (offline_cause & kCoverOpen) return PrinterCondition::cover_open;
  if ((offline_cause & kStoppedByPaperEnd) || (paper & kPaperAbsent)) return PrinterCondition::paper_end;
  if ((offline_cause & kErrorOccurred) || (error_cause & kAnyError)) return PrinterCondition::error;
  if (printer & kOffline) return PrinterCondition::offline;
  return PrinterCondition::ok;
}

}  // namespace

std::array<std::uint8_t, 3> status_request(StatusQuery query) {
  return {kDle, kEot, static_cast<std::uint8_t>(query)};
}

std::array<std::uint8_t, 3 * kStatusQueryCount> full_status_request() {
  std::array<std::uint8_t, 3 * kStatusQueryCount> bytes{};
  for (std::size_t i = 0; i < kStatusQueryCount; ++i) {
    // Query numbers start at 1, so the first three bytes are DLE, EOT, 1 and each later triple
    // asks for the next number.
    const auto one = status_request(static_cast<StatusQuery>(i + 1));
    std::copy(one.begin(), one.end(), bytes.begin() + static_cast<std::ptrdiff_t>(3 * i));
  }
  return bytes;
}

bool is_status_byte(std::uint8_t byte) {
  // A status byte has bits 1 and 4 set and bits 0 and 7 clear. 0x12 and 0x16 pass, while 0x13 and
  // 0x92 do not, whatever the other bits say.
  constexpr std::uint8_t fixed_mask = bit(0) | bit(1) | bit(4) | bit(7);
  return (byte & fixed_mask) == (bit(1) | bit(4));
}

StatusReading decode_status(std::span<const std::uint8_t> answers) {
  // A missing, extra or stray byte gives no reading at all rather than a guess from part of the
  // answers.
  if (answers.size() != kStatusQueryCount) return std::nullopt;
  for (auto byte : answers) {
    if (!is_status_byte(byte)) return std::nullopt;
  }
  const std::span<const std::uint8_t, kStatusQueryCount> fixed(answers.data(), kStatusQueryCount);
  // Near end is read apart from the condition, so an ok printer can still report low paper: a
  // fourth answer of 0x1E sets it.
  return PrinterStatus{.condition = condition_of(fixed), .paper_near_end = (answers[3] & kNearEnd) != 0};
}

std::string blocking_message(const PrinterStatus& status) {
  switch (status.condition) {
    case PrinterCondition::ok:
      return {};
    case PrinterCondition::paper_end:
      return "Impressora sem papel. Troque a bobina e tente de novo.";
    case PrinterCondition::cover_open:
      return "Tampa da impressora aberta. Feche a tampa e tente de novo.";
    case PrinterCondition::offline:
      return "Impressora fora de linha (erro ou botão de avanço).";
    case PrinterCondition::error:
      return "Impressora em erro. Desligue e ligue a impressora e tente de novo.";
  }
  return {};
}

// Only paper_end and error count as failures found after printing; cover_open and offline give an
// empty text here.
std::string after_print_message(const PrinterStatus& status) {
  switch (status.condition) {
    case PrinterCondition::paper_end:
      return "O papel acabou durante a impressão. Troque a bobina e imprima de novo.";
    case PrinterCondition::error:
      return "A impressora entrou em erro durante a impressão. Verifique-a e imprima de novo.";
    default:
      return {};
  }
}

std::string_view condition_name(PrinterCondition condition) {
  switch (condition) {
    case PrinterCondition::ok:
      return "ok";
    case PrinterCondition::paper_end:
      return "paper-end";
    case PrinterCondition::cover_open:
      return "cover-open";
    case PrinterCondition::offline:
      return "offline";
    case PrinterCondition::error:
      return "error";
  }
  // Reached only for a value outside the named conditions.
  return "error";
}

std::string_view reading_name(const StatusReading& reading) {
  return reading ? condition_name(reading->condition) : "silent";
}

Json status_json(const StatusReading& reading) {
  return Json{{"status", reading_name(reading)}, {"paperNearEnd", reading && reading->paper_near_end}};
}

bool SilentPrinters::contains(const std::string& device) const {
  std::lock_guard lock(mutex_);
  return silent_.contains(device);
}

void SilentPrinters::record(const std::string& device, bool answered) {
  std::lock_guard lock(mutex_);
  if (answered) {
    heard_.insert(device);
  } else if (!heard_.contains(device)) {
    silent_.insert(device);
  }
}

void SilentPrinters::forget(const std::string& device) {
  std::lock_guard lock(mutex_);
  silent_.erase(device);
  heard_.erase(device);
}

}  // namespace kuvari::printing
