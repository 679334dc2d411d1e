/*
 * Builds the two station commands, both gated by the shared preferences permission. Get returns
 * whatever load_stations yields, so it never fails. Set passes the decoded list to store_stations
 * and returns either the stored list as JSON or the store's refusal text unchanged.
 */
#include "printing/prefs/stations_commands.h"

#include <array>

#include "printing/prefs/prefs_commands.h"
#include "printing/prefs/stations_store.h"

namespace kuvari::printing::prefs {

using printing::CommandArgs;

printing::CommandSet stations_commands() {
  using printing::ArgSpec;
  using enum printing::ArgType;
  static constexpr std::array<ArgSpec, 0> kNoArgs{};
  static constexpr std::array kSetArgs{ArgSpec{"stations", Stations}};
  return {
      {{"print_get_stations", kPrefsPermission, kNoArgs, ""},
       [](const CommandArgs&) -> Result<Json> { return printing::to_json(load_stations()); }},
      {{"print_set_stations", kPrefsPermission, kSetArgs, ""},
       [](const CommandArgs& args) -> Result<Json> {
         auto stored = store_stations(args.get<printing::Stations>("stations"));
         // A refused list ends the command with the store's own text, and no JSON is built.
         if (!stored) return fail(stored.error());
         return printing::to_json(*stored);
       }},
  };
}

}  // namespace kuvari::printing::prefs
