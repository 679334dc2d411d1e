#pragma once
// Receipt queues: creating them for USB printers, giving a queue the receipt
// PPD, the driver status, and opening the system's printer pages.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "printing/cups/cups_paths.h"
#include "printing/cups/cups_printer.h"

namespace kuvari::printing::cups {

using PaperWidth = std::optional<std::uint8_t>;

struct CupsDriverStatus {
  std::string platform;
  bool cups_available = false;
  bool xprinter_driver_detected = false;
  std::string hint;
};

Json to_json(const CupsDriverStatus& status);

// The maker's receipt PPD for the width (58 → XP-58 first, else XP-80 first).
Result<std::filesystem::path> resolve_xprinter_ppd(const CupsPaths& paths, PaperWidth width);

// `lpadmin -p <queue> -P <ppd> -E`.
Result<void> apply_receipt_ppd(const CupsPaths& paths, const std::string& queue, PaperWidth width);

// `cancel -a <queue>`; the outcome is not reported.
void cancel_queue_jobs(const std::string& queue);

Result<CupsPrinter> add_usb_printer(const CupsPaths& paths, std::string_view uri,
                                    const std::optional<std::string>& display_name, PaperWidth width);

Result<CupsPrinter> repair_printer(const CupsPaths& paths, std::string_view queue, PaperWidth width);

bool xprinter_driver_detected(const CupsPaths& paths);

CupsDriverStatus driver_status(const CupsPaths& paths);

Result<void> open_system_printers(const CupsPaths& paths);

Result<void> open_driver_page(const CupsPaths& paths, const std::string& url);

}  // namespace kuvari::printing::cups
