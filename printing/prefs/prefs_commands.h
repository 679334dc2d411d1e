#pragma once
#include "printing/common/command_set.h"

namespace kuvari::printing::prefs {

// print_get_prefs, print_set_prefs.
common::CommandSet prefs_commands();

}  // namespace kuvari::printing::prefs
