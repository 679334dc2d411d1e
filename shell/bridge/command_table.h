#pragma once
// The shell's own commands (each transport declares its own beside their bodies) and the
// permission sets the main window holds.
#include <span>
#include <string_view>

#include "printing/common/command_set.h"

namespace kuvari::shell {

// app_log {tag, message, level?}: one line of the page into the app's log.
extern const printing::CommandSpec kAppLogCommand;
// app_diagnostics: version, system, log folder and the last log lines.
extern const printing::CommandSpec kAppDiagnosticsCommand;

// Permission sets granted to the main window.
std::span<const std::string_view> granted_permission_sets();

}  // namespace kuvari::shell
