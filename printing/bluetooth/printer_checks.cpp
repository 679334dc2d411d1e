#include "printing/bluetooth/printer_checks.h"

#include "printing/bluetooth/platform/address.h"
#include "printing/bluetooth/platform/kuvari_bt.h"
#include "printing/common/print_trace.h"

namespace kuvari::printing::bluetooth {
namespace {

using common::kStatusAnswerTimeout;

std::unexpected<BtError> refused(std::string message) {
  return std::unexpected(BtError::platform(std::move(message)));
}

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
  const bool asking = !silent.contains(key);
  if (!asking) common::trace_printer_status("silent");
  if (asking) {
    auto before = ask(key, silent);
    if (!before) return std::unexpected(before.error());
    common::trace_printer_status(*before);
    if (*before) {
      if (auto refusal = common::blocking_message(**before); !refusal.empty()) return refused(std::move(refusal));
    }
  }
  if (auto printed = print_raw(bytes); !printed) return printed;
  if (asking && !silent.contains(key)) {
    // The bytes are out: only what the printer reports counts now, not a failed question.
    if (auto after = request_status(kStatusAnswerTimeout); after && *after) {
      common::trace_printer_status(*after);
      if (auto lost = common::after_print_message(**after); !lost.empty()) return refused(std::move(lost));
    }
  }
  return {};
}

BtResult<common::StatusReading> connected_printer_status(common::SilentPrinters& silent) {
  const auto address = kuvari_bt_is_connected() == 1 ? connected_address() : std::nullopt;
  if (!address) return std::unexpected(BtError(BtError::NotConnected{}));
  const std::string key = silent_key(*address);
  if (silent.contains(key)) return common::StatusReading{};
  return ask(key, silent);
}

}  // namespace kuvari::printing::bluetooth
