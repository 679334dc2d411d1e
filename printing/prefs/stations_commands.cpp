#include "printing/prefs/stations_commands.h"

#include <array>

#include "printing/prefs/prefs_commands.h"
#include "printing/prefs/stations_store.h"

namespace kuvari::printing::prefs {

using common::CommandArgs;

common::CommandSet stations_commands() {
  using common::ArgSpec;
  using enum common::ArgType;
  static constexpr std::array<ArgSpec, 0> kNoArgs{};
  static constexpr std::array kSetArgs{ArgSpec{"stations", Stations}};
  return {
      {{"print_get_stations", kPrefsPermission, kNoArgs, ""},
       [](const CommandArgs&) -> Result<Json> { return common::to_json(load_stations()); }},
      {{"print_set_stations", kPrefsPermission, kSetArgs, ""},
       [](const CommandArgs& args) -> Result<Json> {
         auto stored = store_stations(args.get<common::Stations>("stations"));
         if (!stored) return fail(stored.error());
         return common::to_json(*stored);
       }},
  };
}

}  // namespace kuvari::printing::prefs
