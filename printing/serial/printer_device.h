#pragma once
// Which character devices may receive printer bytes: serial ports and line
// printers, never another terminal (a console, a virtual terminal, someone's
// pseudo-terminal). One implementation per platform.
#include <string>

namespace kuvari::printing::serial {

// Set to "1" only by test environments, whose virtual printers are
// pseudo-terminals. The app never sets it.
inline constexpr const char* kPseudoTerminalTestAllowance = "KUVARI_TEST_PSEUDO_TERMINAL_PRINTERS";

// Whether `path` (links resolved) is a serial port or a line printer. A
// pseudo-terminal counts only when `path` is a /dev/cu.* link the port list
// offers (a bridged network printer), or in tests.
bool is_printer_device(const std::string& path);

}  // namespace kuvari::printing::serial
