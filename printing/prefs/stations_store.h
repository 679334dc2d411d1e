#pragma once
// The kitchen stations of this computer, kept in "stations.json" beside the
// print preferences. No in-memory copy: every read goes to the file.
#include "printing/common/settings_file.h"
#include "printing/common/station_records.h"

namespace kuvari::printing::prefs {

inline constexpr std::string_view kStationsFileName = "stations.json";
inline constexpr printing::SettingsRecordFile<printing::StationsFile> kStationsFile{kStationsFileName,
                                                                                    printing::decode_stations_file};

// Never fails: a missing, damaged or invalid file gives the one default station.
printing::Stations load_stations();

// Refuses what check_lengths refuses (the file keeps the previous stations).
Result<printing::Stations> store_stations(const printing::Stations& stations);

}  // namespace kuvari::printing::prefs
