/*
 * Thin wrappers over kPrefsFile: the file's path, a load that falls back to the default record on
 * any failure, and a save that echoes back the record it stored.
 */
#include "printing/prefs/print_prefs_store.h"

namespace kuvari::printing::prefs {

Result<std::filesystem::path> prefs_path() {
  return kPrefsFile.path();
}

printing::PrintPrefs load_prefs() {
  return kPrefsFile.load().value_or(printing::PrintPrefs{});
}

Result<printing::PrintPrefs> store_prefs(const printing::PrintPrefs& prefs) {
  if (auto saved = kPrefsFile.save(prefs); !saved) return fail(saved.error());
  return prefs;
}

}  // namespace kuvari::printing::prefs
