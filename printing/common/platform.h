#pragma once
// What differs between the systems the app runs on and more than one layer reads: the system's
// name and the program that opens an address (a web page, mail, a settings pane) with the
// desktop's own choice. One file per system, chosen by CMake.
#include <string_view>

namespace kuvari::printing {

// "linux" or "macos".
std::string_view platform_name();

// "xdg-open" on Linux, "open" on macOS.
std::string_view system_opener();

}  // namespace kuvari::printing
