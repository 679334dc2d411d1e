#pragma once
// How the adapter card names this platform's Bluetooth.

namespace kuvari::printing::bluetooth {

#if defined(__APPLE__)
inline constexpr const char* kAdapterName = "macOS Bluetooth";
inline constexpr const char* kAdapterPlatform = "macos";
#else
inline constexpr const char* kAdapterName = "Linux Bluetooth";
inline constexpr const char* kAdapterPlatform = "linux";
#endif

}  // namespace kuvari::printing::bluetooth
