#pragma once
// How the adapter card names this platform's Bluetooth; each platform's file
// is chosen by the build. The platform's own name is printing::platform_name().
#include <string_view>

namespace kuvari::printing::bluetooth {

std::string_view adapter_name();

}  // namespace kuvari::printing::bluetooth
