#pragma once
// Every Bluetooth failure; the interface shows its text as it is.
#include <string>
#include <variant>

namespace kuvari::printing::bluetooth {

class BtError {
 public:
  struct Platform {
    std::string message;
  };
  struct AdapterOff {};
  struct DeviceNotFound {};
  struct NotConnected {};
  struct PairingRequiresSystemSettings {
    std::string message;
  };
  struct Unsupported {};
  using Variant =
      std::variant<Platform, AdapterOff, DeviceNotFound, NotConnected, PairingRequiresSystemSettings, Unsupported>;

  BtError(Variant variant) : variant_(std::move(variant)) {}  // NOLINT: implicit from a variant is the point

  static BtError platform(std::string message) { return BtError(Platform{std::move(message)}); }
  // What the printer itself reported (paper, cover, off-line, error).
  static BtError printer_refusal(std::string message) { return platform(std::move(message)); }
  static BtError pairing(std::string message) { return BtError(PairingRequiresSystemSettings{std::move(message)}); }

  const Variant& variant() const { return variant_; }
  std::string text() const;

 private:
  Variant variant_;
};

}  // namespace kuvari::printing::bluetooth
