#pragma once
// The page's side of the log: `app_log` writes one line of the page (poll failures, page errors,
// print outcomes), `app_diagnostics` hands back what a support chat needs of the app itself.
#include "shell/bridge/command_registry.h"
#include "shell/log/app_log.h"

namespace kuvari::shell::log {

// How many of the last log lines the diagnostic carries.
inline constexpr std::size_t kDiagnosticLines = 200;

// Body of `app_log`: {tag, message, level?}. The tag is the page's area ("orders", "page", "print"),
// written as "ui:<tag>"; level "warn" or "error", anything else is info.
Result<Json> write_page_line(AppLog& log, const printing::CommandArgs& args);

// Body of `app_diagnostics`: {"version", "os", "logFolder", "logLines"}.
Result<Json> diagnostics(AppLog& log);

void register_log_commands(CommandRegistry& registry, AppLog& log);

}  // namespace kuvari::shell::log
