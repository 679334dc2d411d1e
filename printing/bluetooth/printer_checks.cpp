/*
 * Adds the silent-printer bookkeeping to printing and status queries. Each printer is keyed by its
 * normalised address, so different spellings of one address share an entry.
 */
#include "printing/bluetooth/printer_checks.h"

#include "printing/bluetooth/platform/address.h"
#include "printing/bluetooth/platform/kuvari_bt.h"
#include "printing/common/print_trace.h"

namespace kuvari::printing::bluetooth {
namespace {

using printing::kStatusAnswerTimeout;

// Asks and remembers whether the printer answered.
BtResult<printing::StatusReading> ask(const std::string& key, printing::SilentPrinters& silent) {
  auto reading = request_status(kStatusAnswerTimeout);
  // Only a query that succeeds is recorded, as answered or not. A transport error leaves the
  // silent set unchanged.
  if (reading) silent.record(key, reading->has_value());
  return reading;
}

}  // namespace

std::string silent_key(std::string_view address) {
  return platform::normalise_address(address);
}

BtResult<void> print_checked(std::span<const std::uint8_t> bytes, printing::SilentPrinters& silent) {
  const auto address = bytes.empty() ? std::nullopt : connected_address();
  if (!address) return print_raw(bytes);  // nothing to send, or nobody to ask: the plain failure
  const std::string key = silent_key(*address);
  printing::trace_destination(key);
  return printing::print_with_status(
      key, silent, [] { return request_status(kStatusAnswerTimeout); }, [&] { return print_raw(bytes); });
}

BtResult<printing::StatusReading> connected_printer_status(printing::SilentPrinters& silent) {
  const auto address = kuvari_bt_is_connected() == 1 ? connected_address() : std::nullopt;
  if (!address) return std::unexpected(BtError(BtError::NotConnected{}));
  const std::string key = silent_key(*address);
  // A printer already known to be silent gets an empty reading without being asked, so the answer
  // timeout is not waited out again.
  if (silent.contains(key)) return printing::StatusReading{};
  return ask(key, silent);
}

}  // namespace kuvari::printing::bluetooth
