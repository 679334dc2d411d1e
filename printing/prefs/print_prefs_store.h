#pragma once
// The default printer transport, kept in "print-prefs.json". No in-memory
// copy: every read goes to the file.
#include <filesystem>

#include "printing/common/records.h"
#include "printing/common/settings_file.h"

namespace kuvari::printing::prefs {

inline constexpr std::string_view kPrefsFileName = "print-prefs.json";
inline constexpr printing::SettingsRecordFile<printing::PrintPrefs> kPrefsFile{kPrefsFileName,
                                                                               printing::decode_print_prefs};

// Creates the data directory. Errors: "app data dir: ..." or the OS text.
Result<std::filesystem::path> prefs_path();

// Never fails: anything unreadable gives the default record.
printing::PrintPrefs load_prefs();

Result<printing::PrintPrefs> store_prefs(const printing::PrintPrefs& prefs);

}  // namespace kuvari::printing::prefs
