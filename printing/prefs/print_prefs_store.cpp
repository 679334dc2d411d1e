#include "printing/prefs/print_prefs_store.h"

namespace kuvari::printing::prefs {

Result<std::filesystem::path> prefs_path() {
  return kPrefsFile.path();
}

common::PrintPrefs load_prefs() {
  return kPrefsFile.load().value_or(common::PrintPrefs{});
}

Result<common::PrintPrefs> store_prefs(const common::PrintPrefs& prefs) {
  if (auto saved = kPrefsFile.save(prefs); !saved) return fail(saved.error());
  return prefs;
}

}  // namespace kuvari::printing::prefs
