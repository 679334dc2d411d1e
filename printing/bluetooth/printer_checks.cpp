#include "printing/bluetooth/printer_checks.h"

#include "printing/bluetooth/platform/address.h"
#include "printing/bluetooth/platform/kuvari_bt.h"
#include "printing/common/print_trace.h"

namespace kuvari::printing::bluetooth {
namespace {

using common::kStatusAnswerTimeout;

// Asks and remembers whether the printer answered.
BtResult<common::StatusReading> ask(const std::string& key, common::SilentPrinters& silent) {
  auto reading = request_status(kStatusAnswerTimeout);
  if (reading) silent.record(key, reading->has_value());
  return reading;
}

}  // namespace

std::string silent_key(std::string_view address) {
  return platform::normalise_address(address);
}

BtResult<void> print_checked(std::span<const std::uint8_t> bytes, common::SilentPrinters& silent) {
  const auto address = bytes.empty() ? std::nullopt : connected_address();
  if (!address) return print_raw(bytes);  // nothing to send, or nobody to ask: the plain failure
  const std::string key = silent_key(*address);
  common::trace_destination(key);
  return common::print_with_status(
      key, silent, [] { return request_status(kStatusAnswerTimeout); }, [&] { return print_raw(bytes); });
}

BtResult<common::StatusReading> connected_printer_status(common::SilentPrinters& silent) {
  const auto address = kuvari_bt_is_connected() == 1 ? connected_address() : std::nullopt;
  if (!address) return std::unexpected(BtError(BtError::NotConnected{}));
  const std::string key = silent_key(*address);
  if (silent.contains(key)) return common::StatusReading{};
  return ask(key, silent);
}

}  // namespace kuvari::printing::bluetooth
