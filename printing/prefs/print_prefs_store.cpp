#include "printing/prefs/print_prefs_store.h"

#include "printing/common/data_dir.h"
#include "printing/common/settings_file.h"

namespace kuvari::printing::prefs {

Result<std::filesystem::path> prefs_path() {
  return common::settings_file_path(kPrefsFileName);
}

common::PrintPrefs load_prefs() {
  return common::load_data_file<common::PrintPrefs>(kPrefsFileName, common::decode_print_prefs)
      .value_or(common::PrintPrefs{});
}

Result<common::PrintPrefs> store_prefs(const common::PrintPrefs& prefs) {
  auto path = prefs_path();
  if (!path) return fail(path.error());
  if (auto written = common::write_settings(*path, common::to_json(prefs)); !written) return fail(written.error());
  return prefs;
}

}  // namespace kuvari::printing::prefs
