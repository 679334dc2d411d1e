#pragma once
// The preferred Bluetooth printer, kept in "bluetooth-preferred-printer.json".
#include <filesystem>

#include "printing/common/preferred_record_store.h"
#include "printing/common/records.h"

namespace kuvari::printing::bluetooth {

inline constexpr std::string_view kPreferredFileName = "bluetooth-preferred-printer.json";
inline constexpr printing::SettingsRecordFile<printing::PreferredDevice> kPreferredFile{
    kPreferredFileName, printing::decode_preferred_device};

using PreferredPrinterStore = printing::PreferredRecordStore<printing::PreferredDevice>;

// Creates the data directory. Errors: "app data dir: ..." or the OS text.
inline Result<std::filesystem::path> preferred_path() {
  return kPreferredFile.path();
}

}  // namespace kuvari::printing::bluetooth
