#pragma once
// CUPS queues of this machine and how they are classified.
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "printing/cups/cups_paths.h"
#include "printing/cups/queue_device.h"

namespace kuvari::printing::cups {

struct CupsPrinter {
  std::string name;
  std::string display_name;
  std::optional<std::string> ppd_model;
  std::optional<std::string> device_uri;
  bool is_xprinter = false;
  bool accepting = false;
  bool is_receipt_ppd = false;
  bool needs_ppd_repair = false;
  bool operator==(const CupsPrinter&) const = default;
};

Json to_json(const CupsPrinter& printer);

// True when the text names something that looks like a thermal receipt printer.
bool looks_like_thermal(std::string_view text);

// "_" → " ", byte for byte.
std::string display_name_of_queue(std::string_view name);

// Queue name → device URI, from `lpstat -v` text (English and Portuguese).
std::map<std::string, std::string> parse_device_map(std::string_view text);

// Whether one `lpstat -a` line says the queue accepts jobs.
bool line_reports_accepting(std::string_view line);

struct PpdFacts {
  std::optional<std::string> model;
  bool needs_repair = false;
  bool receipt = false;
};

PpdFacts ppd_facts_from_text(std::string_view text);

// Unreadable or not UTF-8 → nullopt.
std::optional<PpdFacts> read_ppd_facts(const std::filesystem::path& ppd_file);

// Thermal-looking queues first, then by lower-cased display name; stable.
void sort_printers(std::vector<CupsPrinter>& printers);

// Asks CUPS every time; nothing is cached.
Result<std::vector<CupsPrinter>> list_cups_printers_sync(const CupsPaths& paths);

// One queue as the raw print needs it (device URI and PPD flags): the same
// facts the listing gives for that queue, from the scheduler's answer.
CupsPrinter queue_for_print(const CupsPaths& paths, const std::string& name, const QueueDevice& device);

// The listing with any failure read as "no queue".
std::vector<CupsPrinter> list_cups_printers_or_empty(const CupsPaths& paths);

}  // namespace kuvari::printing::cups
