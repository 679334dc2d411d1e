/*
 * Names the Bluetooth adapter on macOS builds and adds a short platform tag for that build.
 */
#include "printing/bluetooth/adapter_identity.h"

namespace kuvari::printing::bluetooth {

std::string_view adapter_name() {
  return "macOS Bluetooth";
}

std::string_view adapter_platform() {
  return "macos";
}

}  // namespace kuvari::printing::bluetooth
