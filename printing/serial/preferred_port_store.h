#pragma once
// The preferred serial port, kept in "usb-preferred-printer.json".
#include <filesystem>

#include "printing/common/preferred_record_store.h"
#include "printing/common/records.h"

namespace kuvari::printing::serial {

inline constexpr std::string_view kPreferredFileName = "usb-preferred-printer.json";
inline constexpr printing::SettingsRecordFile<printing::UsbPreferred> kPreferredFile{kPreferredFileName,
                                                                                     printing::decode_usb_preferred};

using PreferredPortStore = printing::PreferredRecordStore<printing::UsbPreferred>;

// Creates the data directory. Errors: "app data dir: ..." or the OS text.
inline Result<std::filesystem::path> preferred_path() {
  return kPreferredFile.path();
}

}  // namespace kuvari::printing::serial
