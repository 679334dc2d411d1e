#include "printing/prefs/prefs_commands.h"

#include "printing/prefs/print_prefs_store.h"

namespace kuvari::printing::prefs {

using common::CommandArgs;

common::CommandSet prefs_commands() {
  return {
      {"print_get_prefs", [](const CommandArgs&) -> Result<Json> { return common::to_json(load_prefs()); }},
      {"print_set_prefs",
       [](const CommandArgs& args) -> Result<Json> {
         auto stored = store_prefs(args.get<common::PrintPrefs>("prefs"));
         if (!stored) return fail(stored.error());
         return common::to_json(*stored);
       }},
  };
}

}  // namespace kuvari::printing::prefs
