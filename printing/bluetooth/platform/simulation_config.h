#pragma once
// The simulated adapter's description, read from "bluetooth-simulation.json"
// in the per-user data folder (format in printing/bluetooth/README.md).
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform {

inline constexpr std::string_view kSimulationFileName = "bluetooth-simulation.json";

struct SimulatedService {
  std::optional<std::string> name;
  std::vector<Uuid> uuids;
  std::optional<std::uint8_t> channel;
};

// What the printer answers to a status request (DLE EOT): all well, paper
// running low, out of paper, cover open, or nothing at all.
enum class SimulatedStatus { ok, paper_near_end, paper_end, cover_open, silent };

struct SimulatedDevice {
  std::string address;  // as reported: lower case, "-" separated
  std::optional<std::string> name;
  bool paired = false;
  bool discoverable = true;     // found by a scan
  bool connectable = true;      // answers connections (false: switched off or out of range)
  bool accepts_pairing = true;  // the system pairing succeeds on first connection
  std::vector<SimulatedService> services;
  std::vector<std::uint8_t> open_channels;
  std::optional<std::filesystem::path> output;  // absolute; relative names resolve against the file's folder
  SimulatedStatus status = SimulatedStatus::ok;
  // Bytes the roll still takes before the printer reports paper end; counted
  // from the last change of the file. None: paper for ever.
  std::optional<std::uint64_t> paper_left;
};

struct SimulationConfig {
  bool powered = true;
  std::vector<SimulatedDevice> devices;
};

// Error: what is wrong, naming the field.
Result<SimulationConfig> parse_simulation_config(std::string_view text, const std::filesystem::path& base_dir);

}  // namespace kuvari::printing::bluetooth::platform
