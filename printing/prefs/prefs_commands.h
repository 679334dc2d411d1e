#pragma once
#include <string_view>

#include "printing/common/command_set.h"

namespace kuvari::printing::prefs {

// The print preferences and the kitchen stations share one permission set.
inline constexpr std::string_view kPrefsPermission = "allow-print-prefs";

// print_get_prefs, print_set_prefs.
printing::CommandSet prefs_commands();

}  // namespace kuvari::printing::prefs
