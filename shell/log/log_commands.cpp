/*
 * Implements the page's two log commands. app_log checks the page's tag and writes one line under
 * "ui:<tag>", at a level chosen from an optional name. app_diagnostics returns the version, the OS
 * text, the log folder (null when there is none) and the last log lines. Both bodies hold the
 * AppLog by reference, so it must outlive the registry.
 */
#include "shell/log/log_commands.h"

#include "shell/bridge/command_table.h"
#include "shell/build_settings.h"
#include "shell/log/system_info.h"

namespace kuvari::shell::log {
namespace {

// A tag has 1 to 24 characters, each a lowercase letter, digit or hyphen; "Orders" and "ui:x" are
// refused.
bool is_tag(std::string_view tag) {
  if (tag.empty() || tag.size() > 24) return false;
  for (char c : tag)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

// An absent level compares unequal to both names, so it falls to info, as does any other spelling.
Level level_of(const std::optional<std::string>& name) {
  if (name == "warn") return Level::warn;
  if (name == "error") return Level::error;
  return Level::info;
}

}  // namespace

Result<Json> write_page_line(AppLog& log, const printing::CommandArgs& args) {
  const auto& tag = args.get<std::string>("tag");
  // A refused tag writes nothing and returns the generic failure text.
  if (!is_tag(tag)) return fail("Chamada inválida.");
  log.write(level_of(args.get_opt<std::string>("level")), "ui:" + tag, args.get<std::string>("message"));
  return Json(nullptr);
}

Result<Json> diagnostics(AppLog& log) {
  Json lines = Json::array();
  for (auto& line : log.tail(kDiagnosticLines)) lines.push_back(std::move(line));
  return Json{{"version", settings::kVersion},
              {"os", os_description()},
              {"logFolder", log.dir() ? Json(log.dir()->string()) : Json(nullptr)},
              {"logLines", std::move(lines)}};
}

void register_log_commands(CommandRegistry& registry, AppLog& log) {
  registry.add({kAppLogCommand, [&log](const printing::CommandArgs& args) { return write_page_line(log, args); }});
  registry.add({kAppDiagnosticsCommand, [&log](const printing::CommandArgs&) { return diagnostics(log); }});
}

}  // namespace kuvari::shell::log
