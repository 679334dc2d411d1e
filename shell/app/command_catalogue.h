#pragma once
// Every command the app answers, read off the registry it builds at start-up over fresh states:
// the real specs, for what checks the bridge without the app (tests, fuzzing, benchmarks).
#include <span>
#include <string_view>

#include "printing/common/command_set.h"

namespace kuvari::shell {

// In registration order: the CUPS commands, print preferences, stations, serial, Bluetooth, the log's.
std::span<const printing::CommandSpec> command_table();
const printing::CommandSpec* find_command(std::string_view name);

}  // namespace kuvari::shell
