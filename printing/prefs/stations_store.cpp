#include "printing/prefs/stations_store.h"

namespace kuvari::printing::prefs {

common::Stations load_stations() {
  auto file = kStationsFile.load();
  if (!file) return common::default_stations();
  return std::move(file->stations);
}

Result<common::Stations> store_stations(const common::Stations& stations) {
  if (auto checked = common::check_lengths(stations); !checked) return fail(checked.error());
  if (auto saved = kStationsFile.save(common::StationsFile{stations}); !saved) return fail(saved.error());
  return stations;
}

}  // namespace kuvari::printing::prefs
