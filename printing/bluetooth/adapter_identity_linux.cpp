/*
 * Names the Bluetooth adapter as reported on Linux builds.
 */
#include "printing/bluetooth/adapter_identity.h"

namespace kuvari::printing::bluetooth {

std::string_view adapter_name() {
  return "Linux Bluetooth";
}

}  // namespace kuvari::printing::bluetooth
