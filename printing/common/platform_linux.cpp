/*
 * Names the platform and its address opener for Linux builds.
 */
#include "printing/common/platform.h"

namespace kuvari::printing {

std::string_view platform_name() {
  return "linux";
}

std::string_view system_opener() {
  return "xdg-open";
}

}  // namespace kuvari::printing
