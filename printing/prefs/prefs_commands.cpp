#include "printing/prefs/prefs_commands.h"

#include "printing/prefs/print_prefs_store.h"

namespace kuvari::printing::prefs {

void register_prefs_commands(shell::CommandRegistry& registry) {
  registry.add("print_get_prefs",
               [](const shell::CommandArgs&) -> Result<Json> { return common::to_json(load_prefs()); });
  registry.add("print_set_prefs", [](const shell::CommandArgs& args) -> Result<Json> {
    auto stored = store_prefs(args.get<common::PrintPrefs>("prefs"));
    if (!stored) return fail(stored.error());
    return common::to_json(*stored);
  });
}

}  // namespace kuvari::printing::prefs
