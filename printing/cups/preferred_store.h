#pragma once
// The preferred queue on disk: "cups-preferred-printer.json" in the per-user
// data folder.
#include <filesystem>
#include <optional>

#include "printing/common/records.h"
#include "base/result.h"
#include "printing/cups/cups_printer_state.h"

namespace kuvari::printing::cups {

inline constexpr const char* kPreferredFileName = "cups-preferred-printer.json";

Result<std::filesystem::path> preferred_path();

// Missing, unreadable or invalid file → nothing; never an error.
std::optional<common::CupsPreferred> load_preferred();

// Nothing → the file is removed (a failed removal is ignored).
Result<void> save_preferred(const std::optional<common::CupsPreferred>& preferred);

// The in-memory record, loaded from the file while it is empty.
std::optional<common::CupsPreferred> current_preferred(CupsPrinterState& state);

// Writes the file first, then replaces the in-memory record.
Result<void> store_preferred(CupsPrinterState& state, const std::optional<common::CupsPreferred>& preferred);

}  // namespace kuvari::printing::cups
