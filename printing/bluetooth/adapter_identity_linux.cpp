#include "printing/bluetooth/adapter_identity.h"

namespace kuvari::printing::bluetooth {

std::string_view adapter_name() {
  return "Linux Bluetooth";
}

std::string_view adapter_platform() {
  return "linux";
}

}  // namespace kuvari::printing::bluetooth
