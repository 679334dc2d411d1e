#pragma once
// The native commands: names, argument keys and types, permission sets.
#include <optional>
#include <span>
#include <string_view>

namespace kuvari::shell {

enum class ArgType {
  String,          // required string
  OptionalString,  // string, null or absent
  OptionalU8,      // integer 0..255, null or absent
  OptionalBool,    // true or false, null or absent
  Bytes,           // array of integers 0..255
  PrintPrefs,      // required record
  OptionalUsbPreferred,
  OptionalCupsPreferred,
  OptionalPreferredDevice,
  Stations,  // required list of kitchen stations
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

struct CommandSpec {
  std::string_view name;
  std::string_view permission_set;
  std::span<const ArgSpec> args;
  std::string_view worker_failure_prefix;
  // Runs external tools (or waits on the CUPS scheduler): kept off the threads
  // every other command needs, so a hung tool cannot stall them.
  bool runs_tools = false;
};

std::span<const CommandSpec> command_table();
const CommandSpec* find_command(std::string_view name);

// Permission sets granted to the main window.
std::span<const std::string_view> granted_permission_sets();

}  // namespace kuvari::shell
