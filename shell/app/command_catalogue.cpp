/*
 * Derives the command table from a throwaway registry over a fresh context and a fileless log, so
 * the table lists exactly the registered commands' specs.
 */
#include "shell/app/command_catalogue.h"

#include <vector>

#include "shell/app/app_context.h"
#include "shell/log/app_log.h"

namespace kuvari::shell {
namespace {

// Building the registry touches no file and no device: the states load lazily.
std::vector<printing::CommandSpec> read_specs() {
  AppContext context;
  log::AppLog log(std::nullopt);
  const CommandRegistry registry = build_command_registry(context, log);
  std::vector<printing::CommandSpec> specs;
  for (const auto& command : registry.commands()) specs.push_back(command.spec);
  return specs;
}

}  // namespace

std::span<const printing::CommandSpec> command_table() {
  // Built once, on first use, with thread-safe static initialisation; the returned span stays
  // valid for the life of the process.
  static const std::vector<printing::CommandSpec> specs = read_specs();
  return specs;
}

// Scans the table in order; the pointer refers into the static table, and nullptr means no command
// has that name.
const printing::CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : command_table())
    if (spec.name == name) return &spec;
  return nullptr;
}

}  // namespace kuvari::shell
