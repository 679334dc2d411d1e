/*
 * Decodes, checks and encodes kitchen station lists. Decoding walks each JSON object field by
 * field and stops at the first error, enforcing types and the fixed ranges of paper width and
 * copies. check_lengths then applies the rules that span stations: names, uniqueness,
 * destinations, backups and category ownership, with messages ready to show. Encoding writes a
 * bluetooth destination without a target and decoding ignores any target on one, so a round trip
 * always clears it. The settings file wraps the array as its stations field.
 */
#include "printing/common/station_records.h"

#include <fmt/format.h>

#include <array>
#include <map>
#include <string_view>

#include "printing/common/json_decode.h"
#include "printing/common/records.h"
#include "printing/common/text.h"

namespace kuvari::printing {
namespace {

// The only transport names decode_variant accepts; any other string fails the destination.
constexpr std::array<std::string_view, 3> kTransports{"cups", "serial", "bluetooth"};

Json destination_json(const StationDestination& destination) {
  Json out{{"transport", destination.transport}};
  // A bluetooth target is left out because decode_destination would ignore it anyway.
  if (destination.transport != "bluetooth") out["target"] = destination.target;
  return out;
}

Result<StationDestination> decode_destination(const Json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct StationDestination"));
  auto transport_field = require_field(value, "transport");
  if (!transport_field) return fail(transport_field.error());
  // A missing or unknown transport fails before target is looked at.
  auto transport = decode_variant(**transport_field, kTransports);
  if (!transport) return fail(transport.error());
  StationDestination destination{*transport, ""};
  // The connected Bluetooth printer needs no name: the transport holds one printer at a time.
  if (*transport == "bluetooth") return destination;
  // Cups and serial require a string target here; an empty or blank one is refused later by
  // check_destination.
  auto target_field = require_field(value, "target");
  if (!target_field) return fail(target_field.error());
  auto target = decode_string(**target_field);
  if (!target) return fail(target.error());
  destination.target = std::move(*target);
  return destination;
}

Result<std::optional<StationDestination>> optional_destination(const Json& object, std::string_view key) {
  const Json* field = optional_field(object, key);
  // An absent key gives an empty optional; a present one must decode, or the whole station fails.
  if (field == nullptr) return std::optional<StationDestination>{};
  auto destination = decode_destination(*field);
  if (!destination) return fail(destination.error());
  return std::optional<StationDestination>{std::move(*destination)};
}

Result<std::vector<std::string>> decode_categories(const Json& object) {
  const Json* field = optional_field(object, "categories");
  std::vector<std::string> categories;
  // Missing categories give an empty list; a non-array value or any non-string item fails, and
  // repeats are not checked here.
  if (field == nullptr) return categories;
  if (!field->is_array()) return fail(invalid_type(*field, "a sequence"));
  for (const auto& item : *field) {
    auto category = decode_string(item);
    if (!category) return fail(category.error());
    categories.push_back(std::move(*category));
  }
  return categories;
}

Result<Station> decode_station(const Json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct Station"));
  Station station;
  auto name_field = require_field(value, "name");
  if (!name_field) return fail(name_field.error());
  auto name = decode_string(**name_field);
  if (!name) return fail(name.error());
  station.name = std::move(*name);
  auto destination = optional_destination(value, "destination");
  if (!destination) return fail(destination.error());
  station.destination = std::move(*destination);
  if (const Json* width = optional_field(value, "paperWidth")) {
    // decode_u8 refuses values that do not fit a byte, then only 58 and 80 pass; 57, for example,
    // fails with "invalid value: integer `57`, expected 58 or 80".
    auto decoded = decode_u8(*width);
    if (!decoded) return fail(decoded.error());
    if (*decoded != 58 && *decoded != 80)
      return fail(fmt::format("invalid value: integer `{}`, expected 58 or 80", *decoded));
    station.paper_width = *decoded;
  }
  if (const Json* copies = optional_field(value, "copies")) {
    auto decoded = decode_u8(*copies);
    if (!decoded) return fail(decoded.error());
    // Zero and anything above kMaxCopies fail; an absent key keeps the default of 1.
    if (*decoded < 1 || *decoded > kMaxCopies)
      return fail(fmt::format("invalid value: integer `{}`, expected 1 to {}", *decoded, kMaxCopies));
    station.copies = *decoded;
  }
  auto categories = decode_categories(value);
  if (!categories) return fail(categories.error());
  station.categories = std::move(*categories);
  auto backup = optional_destination(value, "backup");
  if (!backup) return fail(backup.error());
  station.backup = std::move(*backup);
  return station;
}

Result<void> check_destination(const Station& station, const StationDestination& destination) {
  // The bluetooth transport has no target, so there is nothing to check.
  if (destination.transport == "bluetooth") return {};
  const bool serial = destination.transport == "serial";
  // A target that is blank after trimming asks for the port when serial and the queue otherwise.
  if (trim(destination.target).empty())
    return fail(fmt::format("Escolha a {} da estação {}.", serial ? "porta" : "fila", station.name));
  // Serial targets are held to the path cap and queue names to the name cap, so the same length
  // can pass as a port and fail as a queue.
  const std::size_t cap = serial ? kMaxPathBytes : kMaxNameBytes;
  if (destination.target.size() > cap)
    return fail(fmt::format("O nome da impressora da estação {} é longo demais ({} bytes; o máximo é {}).",
                            station.name, destination.target.size(), cap));
  return {};
}

}  // namespace

Stations default_stations() {
  // One station with no destination, so it prints on the default printer with one copy and no
  // categories.
  return {Station{.name = "Cozinha"}};
}

Result<void> check_lengths(const Stations& stations) {
  // An empty list and one longer than kMaxStations fail before any station is examined.
  if (stations.empty()) return fail("Mantenha ao menos uma estação.");
  if (stations.size() > kMaxStations) return fail(fmt::format("No máximo {} estações.", kMaxStations));
  // Names compare trimmed and lower-cased, so " Bar" and "bar" clash.
  std::map<std::string, std::string, std::less<>> names;       // lower-cased → as typed
  std::map<std::string, std::string, std::less<>> claimed_by;  // category → station
  for (std::size_t i = 0; i < stations.size(); ++i) {
    const auto& station = stations[i];
    if (trim(station.name).empty()) return fail("Dê um nome a cada estação.");
    if (station.name.size() > kMaxNameBytes)
      return fail(fmt::format("O nome da estação é longo demais ({} bytes; o máximo é {}).", station.name.size(),
                              kMaxNameBytes));
    // emplace returns false on a repeated key, reporting the clash with the current station's
    // trimmed name.
    if (!names.emplace(to_lower(trim(station.name)), station.name).second)
      return fail(fmt::format("Duas estações se chamam {}.", trim(station.name)));
    // Only the first may print on the default printer; another one without a
    // printer would swallow its tickets.
    if (i > 0 && !station.destination) return fail(fmt::format("Escolha a impressora da estação {}.", station.name));
    if (station.destination) {
      if (auto checked = check_destination(station, *station.destination); !checked) return checked;
    }
    if (station.backup) {
      if (auto checked = check_destination(station, *station.backup); !checked) return checked;
      // A backup equal to the destination in both transport and target is refused; with no
      // destination the backup is only checked on its own.
      if (station.destination && *station.backup == *station.destination)
        return fail(fmt::format("A impressora reserva da estação {} é a própria impressora.", station.name));
    }
    // The same category listed twice by one station passes; in two stations it fails, naming the
    // station that claimed it first.
    for (const auto& category : station.categories) {
      if (category.size() > kMaxNameBytes) return fail("Categoria com nome longo demais.");
      auto [it, added] = claimed_by.emplace(category, station.name);
      if (!added && it->second != station.name)
        return fail(fmt::format("A categoria {} está em duas estações: {} e {}.", category, it->second, station.name));
    }
  }
  return {};
}

// Optional fields are written only when set, while copies and categories always appear, even as 1
// and an empty array.
Json to_json(const Stations& stations) {
  Json out = Json::array();
  for (const auto& station : stations) {
    Json entry{{"name", station.name}};
    if (station.destination) entry["destination"] = destination_json(*station.destination);
    if (station.paper_width) entry["paperWidth"] = *station.paper_width;
    entry["copies"] = station.copies;
    entry["categories"] = station.categories;
    if (station.backup) entry["backup"] = destination_json(*station.backup);
    out.push_back(std::move(entry));
  }
  return out;
}

// Stops at the first station that fails to decode; rules that span stations are left to
// check_lengths.
Result<Stations> decode_stations(const Json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  Stations stations;
  for (const auto& item : value) {
    auto station = decode_station(item);
    if (!station) return fail(station.error());
    stations.push_back(std::move(*station));
  }
  return stations;
}

Json to_json(const StationsFile& file) {
  return Json{{"stations", to_json(file.stations)}};
}

// The object must carry a stations field; its array decodes through decode_stations.
Result<StationsFile> decode_stations_file(const Json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct StationsFile"));
  auto field = require_field(value, "stations");
  if (!field) return fail(field.error());
  auto stations = decode_stations(**field);
  if (!stations) return fail(stations.error());
  return StationsFile{std::move(*stations)};
}

}  // namespace kuvari::printing
