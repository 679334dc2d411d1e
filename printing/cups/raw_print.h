#pragma once
// Raw bytes to a CUPS queue: through `lp`, or straight over USB for a queue
// whose device is a USB printer.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>

#include "base/result.h"
#include "printing/cups/cups_paths.h"

namespace kuvari::printing::cups {

// Delivers bytes to the USB printer named by a CUPS device URI.
using DirectWriter = std::function<Result<void>(const std::string& uri, std::span<const std::uint8_t> bytes)>;

struct RawPrintRoads {
  CupsPaths paths;
  DirectWriter direct_writer;
};

// The user's private folder for job files: $XDG_RUNTIME_DIR when it is ours
// and closed to others, else "<tmp>/kuvari-cups-<uid>" (created 0700).
Result<std::filesystem::path> private_job_dir();

Result<void> print_raw_cups(const RawPrintRoads& roads, const std::string& queue, std::span<const std::uint8_t> bytes);

}  // namespace kuvari::printing::cups
