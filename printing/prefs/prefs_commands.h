#pragma once
#include "shell/bridge/command_registry.h"

namespace kuvari::printing::prefs {

// print_get_prefs, print_set_prefs.
void register_prefs_commands(shell::CommandRegistry& registry);

}  // namespace kuvari::printing::prefs
