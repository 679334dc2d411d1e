#include "printing/prefs/prefs_commands.h"

#include "printing/prefs/print_prefs_store.h"
#include "printing/prefs/stations_store.h"

namespace kuvari::printing::prefs {

using common::CommandArgs;

namespace {

// The print path reads the preferences at every opening; kitchen stations ride
// along as one flag, so a computer without them asks nothing more than before.
Json prefs_reply(const common::PrintPrefs& prefs) {
  Json reply = common::to_json(prefs);
  if (load_stations() != common::default_stations()) reply["stations"] = true;
  return reply;
}

}  // namespace

common::CommandSet prefs_commands() {
  return {
      {"print_get_prefs", [](const CommandArgs&) -> Result<Json> { return prefs_reply(load_prefs()); }},
      {"print_set_prefs",
       [](const CommandArgs& args) -> Result<Json> {
         auto stored = store_prefs(args.get<common::PrintPrefs>("prefs"));
         if (!stored) return fail(stored.error());
         return common::to_json(*stored);
       }},
  };
}

}  // namespace kuvari::printing::prefs
