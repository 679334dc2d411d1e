#pragma once
// The preferred Bluetooth printer file, "bluetooth-preferred-printer.json".
#include <filesystem>
#include <optional>

#include "printing/common/records.h"

namespace kuvari::printing::bluetooth {

inline constexpr std::string_view kPreferredFileName = "bluetooth-preferred-printer.json";

// Creates the data directory. Errors: "app data dir: ..." or the OS text.
Result<std::filesystem::path> preferred_path();

// Writes the record, or deletes the file for none (a failed delete is ignored).
Result<void> save_preferred(const std::optional<common::PreferredDevice>& preferred);

// Anything missing or invalid reads as none.
std::optional<common::PreferredDevice> load_preferred();

}  // namespace kuvari::printing::bluetooth
