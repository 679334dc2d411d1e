#pragma once
// How the adapter card names this platform's Bluetooth; each platform's file
// is chosen by the build.
#include <string_view>

namespace kuvari::printing::bluetooth {

std::string_view adapter_name();
std::string_view adapter_platform();

}  // namespace kuvari::printing::bluetooth
