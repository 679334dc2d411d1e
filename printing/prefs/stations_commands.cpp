#include "printing/prefs/stations_commands.h"

#include "printing/prefs/stations_store.h"

namespace kuvari::printing::prefs {

using common::CommandArgs;

common::CommandSet stations_commands() {
  return {
      {"print_get_stations", [](const CommandArgs&) -> Result<Json> { return common::to_json(load_stations()); }},
      {"print_set_stations",
       [](const CommandArgs& args) -> Result<Json> {
         auto stored = store_stations(args.get<common::Stations>("stations"));
         if (!stored) return fail(stored.error());
         return common::to_json(*stored);
       }},
  };
}

}  // namespace kuvari::printing::prefs
