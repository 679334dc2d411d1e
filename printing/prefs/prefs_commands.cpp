#include "printing/prefs/prefs_commands.h"

#include <array>

#include "printing/prefs/print_prefs_store.h"
#include "printing/prefs/stations_store.h"

namespace kuvari::printing::prefs {

using printing::CommandArgs;

namespace {

// The print path reads the preferences at every opening; kitchen stations ride
// along as one flag, so a computer without them asks nothing more than before.
Json prefs_reply(const printing::PrintPrefs& prefs) {
  Json reply = printing::to_json(prefs);
  if (load_stations() != printing::default_stations()) reply["stations"] = true;
  return reply;
}

}  // namespace

printing::CommandSet prefs_commands() {
  using printing::ArgSpec;
  using enum printing::ArgType;
  static constexpr std::array<ArgSpec, 0> kNoArgs{};
  static constexpr std::array kSetArgs{ArgSpec{"prefs", PrintPrefs}};
  return {
      {{"print_get_prefs", kPrefsPermission, kNoArgs, ""},
       [](const CommandArgs&) -> Result<Json> { return prefs_reply(load_prefs()); }},
      {{"print_set_prefs", kPrefsPermission, kSetArgs, ""},
       [](const CommandArgs& args) -> Result<Json> {
         auto stored = store_prefs(args.get<printing::PrintPrefs>("prefs"));
         if (!stored) return fail(stored.error());
         return printing::to_json(*stored);
       }},
  };
}

}  // namespace kuvari::printing::prefs
