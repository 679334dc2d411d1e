#pragma once
// The preferred Bluetooth printer, kept in "bluetooth-preferred-printer.json".
#include <filesystem>

#include "printing/common/preferred_record_store.h"
#include "printing/common/records.h"

namespace kuvari::printing::bluetooth {

inline constexpr std::string_view kPreferredFileName = "bluetooth-preferred-printer.json";
inline constexpr common::SettingsRecordFile<common::PreferredDevice> kPreferredFile{kPreferredFileName,
                                                                                    common::decode_preferred_device};

using PreferredPrinterStore = common::PreferredRecordStore<common::PreferredDevice>;

// Creates the data directory. Errors: "app data dir: ..." or the OS text.
inline Result<std::filesystem::path> preferred_path() {
  return kPreferredFile.path();
}

}  // namespace kuvari::printing::bluetooth
