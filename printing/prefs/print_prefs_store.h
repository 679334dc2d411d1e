#pragma once
// The default printer transport, kept in "print-prefs.json".
#include <filesystem>

#include "printing/common/records.h"

namespace kuvari::printing::prefs {

inline constexpr std::string_view kPrefsFileName = "print-prefs.json";

// Creates the data directory. Errors: "app data dir: ..." or the OS text.
Result<std::filesystem::path> prefs_path();

// Never fails: anything unreadable gives the default record.
common::PrintPrefs load_prefs();

Result<common::PrintPrefs> store_prefs(const common::PrintPrefs& prefs);

}  // namespace kuvari::printing::prefs
