/*
 * Maps each BtError alternative to its display text. Platform errors pass their message through
 * unchanged, pairing errors prefix theirs, and the rest are fixed English sentences.
 */
#include "printing/bluetooth/bt_error.h"

namespace kuvari::printing::bluetooth {
namespace {

struct Text {
  std::string operator()(const BtError::Platform& e) const { return e.message; }
  std::string operator()(const BtError::AdapterOff&) const { return "Bluetooth adapter is powered off"; }
  std::string operator()(const BtError::DeviceNotFound&) const { return "Device not found"; }
  std::string operator()(const BtError::NotConnected&) const { return "Not connected to a Bluetooth printer"; }
  std::string operator()(const BtError::PairingRequiresSystemSettings& e) const {
    return "Pairing requires System Settings on this platform: " + e.message;
  }
  std::string operator()(const BtError::Unsupported&) const { return "Bluetooth is not available on this platform"; }
};

}  // namespace

std::string BtError::text() const {
  // std::visit needs a Text overload for each alternative, so adding an alternative without one
  // fails to compile.
  return std::visit(Text{}, variant_);
}

}  // namespace kuvari::printing::bluetooth
