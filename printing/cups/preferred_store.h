#pragma once
// The preferred queue, kept in "cups-preferred-printer.json".
#include <filesystem>

#include "printing/common/preferred_record_store.h"
#include "printing/common/records.h"

namespace kuvari::printing::cups {

inline constexpr std::string_view kPreferredFileName = "cups-preferred-printer.json";
inline constexpr printing::SettingsRecordFile<printing::CupsPreferred> kPreferredFile{kPreferredFileName,
                                                                                      printing::decode_cups_preferred};

using PreferredQueueStore = printing::PreferredRecordStore<printing::CupsPreferred>;

// Creates the data directory. Errors: "app data dir: ..." or the OS text.
inline Result<std::filesystem::path> preferred_path() {
  return kPreferredFile.path();
}

}  // namespace kuvari::printing::cups
