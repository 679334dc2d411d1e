/*
 * Defines the shell's two log commands and the list of permission sets granted to the main window,
 * all as constants fixed at compile time.
 */
#include "shell/bridge/command_table.h"

#include <array>

namespace kuvari::shell {
namespace {

using printing::ArgSpec;
using printing::ArgType;

constexpr std::string_view kLog = "allow-app-log";
constexpr std::array<ArgSpec, 0> kNoArgs{};
constexpr std::array kAppLogArgs{ArgSpec{"tag", ArgType::String}, ArgSpec{"message", ArgType::String},
                                 ArgSpec{"level", ArgType::OptionalString}};

// Includes the log permission set, so the main window can call both commands that declare kLog.
constexpr std::array<std::string_view, 5> kGranted{"allow-bluetooth-printer", "allow-cups-printer", "allow-print-prefs",
                                                   "allow-usb-printer", kLog};

}  // namespace

constinit const printing::CommandSpec kAppLogCommand{"app_log", kLog, kAppLogArgs, ""};
constinit const printing::CommandSpec kAppDiagnosticsCommand{"app_diagnostics", kLog, kNoArgs, ""};

// Returns the constant array as a span, so the entries stay valid for the life of the program.
std::span<const std::string_view> granted_permission_sets() {
  return kGranted;
}

}  // namespace kuvari::shell
