/*
 * Names the platform and its address opener for macOS builds.
 */
#include "printing/common/platform.h"

namespace kuvari::printing {

std::string_view platform_name() {
  return "macos";
}

std::string_view system_opener() {
  return "open";
}

}  // namespace kuvari::printing
