#pragma once
// Kitchen stations: where each part of an order prints. The first station is
// the default printer of the printing tab (no destination of its own unless
// one is set) and takes every category no other station claims.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace kuvari::printing {

// A printer a station prints to: "cups" (target: queue name), "serial"
// (target: port path) or "bluetooth" (the connected printer; no target).
struct StationDestination {
  std::string transport;
  std::string target;
  bool operator==(const StationDestination&) const = default;
};

struct Station {
  std::string name;
  std::optional<StationDestination> destination;
  std::optional<std::uint8_t> paper_width;  // 58 or 80; absent: the printer's own width
  std::uint8_t copies = 1;                  // 1 to 3
  std::vector<std::string> categories;
  std::optional<StationDestination> backup;
  bool operator==(const Station&) const = default;
};

using Stations = std::vector<Station>;

inline constexpr std::size_t kMaxStations = 8;
inline constexpr std::uint8_t kMaxCopies = 3;

// One station, "Cozinha", on the default printer: printing as it was before stations.
Stations default_stations();

// What the decoder cannot see: names, duplicates, destinations, categories
// claimed twice. Messages in Portuguese, ready to show.
Result<void> check_lengths(const Stations& stations);

// The command's value: a JSON array of stations.
Json to_json(const Stations& stations);
Result<Stations> decode_stations(const Json& value);

// The settings file: {"stations": [...]}.
struct StationsFile {
  Stations stations;
  bool operator==(const StationsFile&) const = default;
};
inline Result<void> check_lengths(const StationsFile& file) {
  return check_lengths(file.stations);
}
Json to_json(const StationsFile& file);
Result<StationsFile> decode_stations_file(const Json& value);

}  // namespace kuvari::printing
