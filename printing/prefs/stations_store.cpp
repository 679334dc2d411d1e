/*
 * Loads and saves the station list through kStationsFile, which wraps the list in a StationsFile
 * record. Any load failure yields default_stations. A save runs check_lengths first, so a refused
 * list never reaches the file.
 */
#include "printing/prefs/stations_store.h"

namespace kuvari::printing::prefs {

printing::Stations load_stations() {
  auto file = kStationsFile.load();
  if (!file) return printing::default_stations();
  // Moves the list out of the local loaded record instead of copying it.
  return std::move(file->stations);
}

Result<printing::Stations> store_stations(const printing::Stations& stations) {
  if (auto checked = printing::check_lengths(stations); !checked) return fail(checked.error());
  if (auto saved = kStationsFile.save(printing::StationsFile{stations}); !saved) return fail(saved.error());
  return stations;
}

}  // namespace kuvari::printing::prefs
