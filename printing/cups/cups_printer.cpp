/*
 * Turns lpstat output and queue PPD text into classified CupsPrinter records.
 * list_cups_printers_sync runs `lpstat -a` for queue names and acceptance, then `lpstat -v` for
 * device URIs. printer_named joins each name with its URI and with facts read from
 * <ppd_dir>/<name>.ppd, then decides whether the queue looks thermal. The result is sorted with
 * thermal queues first. queue_for_print goes through the same printer_named, so one queue is
 * classified as the listing would classify it, and every call reruns the tools.
 */
#include "printing/cups/cups_printer.h"

#include <fmt/format.h>

#include <algorithm>

#include "printing/common/settings_file.h"
#include "printing/common/text.h"
#include "printing/common/tool_runner.h"
#include "printing/cups/cups_tools.h"
#include "printing/cups/text_lines.h"

namespace kuvari::printing::cups {
namespace {

// Sets value only on a match; the prefix must start at the line's first byte and match case
// exactly.
bool starts_with_prefix_value(std::string_view line, std::string_view prefix, std::string& value) {
  if (!line.starts_with(prefix)) return false;
  value = printing::trim(line.substr(prefix.size()));
  return true;
}

// Removes every leading and trailing '"', not just one pair; a value made only of quotes gives "",
// so `""` yields an empty model rather than none.
std::string strip_quotes(std::string_view text) {
  auto begin = text.find_first_not_of('"');
  if (begin == std::string_view::npos) return {};
  auto end = text.find_last_not_of('"');
  return std::string(text.substr(begin, end - begin + 1));
}

// The first ModelName or NickName line wins, whichever comes first. PCFileName is used only when
// neither appears, and only its earliest line counts.
std::optional<std::string> ppd_model_of(std::string_view text) {
  std::optional<std::string> pc_file_name;
  for (auto line : split_lines(text)) {
    std::string value;
    if (starts_with_prefix_value(line, "*ModelName:", value) || starts_with_prefix_value(line, "*NickName:", value))
      return strip_quotes(value);
    // Every ".ppd" is removed, e.g. `"XP-80.ppd"` gives XP-80.
    if (!pc_file_name && starts_with_prefix_value(line, "*PCFileName:", value))
      pc_file_name = replace_all(strip_quotes(value), ".ppd", "");
  }
  return pc_file_name;
}

Result<printing::ToolOutput> run_lpstat_a() {
  auto run = run_cups_listing("lpstat", {"-a"});
  // A busy refusal is returned untouched so callers can still spot it by its fixed start; wrapping
  // it would hide that start.
  if (!run && is_cups_busy(run.error())) return run;
  if (!run)
    return fail(fmt::format("CUPS/lpstat indisponível ({}). No macOS, o serviço de impressão precisa estar ativo.",
                            run.error()));
  return run;
}

std::map<std::string, std::string> device_map_from_cups() {
  auto run = run_cups_listing("lpstat", {"-v"});
  // A failed `lpstat -v` yields no URIs rather than an error, so the listing still goes ahead.
  if (!run) return {};
  // Parses stderr when stdout is blank.
  return parse_device_map(printing::trim(run->out).empty() ? run->err : run->out);
}

CupsPrinter printer_named(std::string name, bool accepting, std::optional<std::string> device_uri,
                          const CupsPaths& paths) {
  CupsPrinter printer;
  printer.name = std::move(name);
  printer.display_name = display_name_of_queue(printer.name);
  printer.accepting = accepting;
  printer.device_uri = std::move(device_uri);
  // A name with a path separator cannot be a queue; never read outside the folder.
  if (printer.name.find('/') == std::string::npos && printer.name != "." && printer.name != "..") {
    if (auto facts = read_ppd_facts(paths.ppd_dir / (printer.name + ".ppd"))) {
      printer.ppd_model = facts->model;
      printer.needs_ppd_repair = facts->needs_repair;
      printer.is_receipt_ppd = facts->receipt;
    }
  }
  printer.is_xprinter = looks_like_thermal(printer.name) || looks_like_thermal(printer.display_name) ||
                        (printer.device_uri && looks_like_thermal(*printer.device_uri)) || printer.needs_ppd_repair ||
                        printer.is_receipt_ppd;
  return printer;
}

}  // namespace

Json to_json(const CupsPrinter& printer) {
  Json out{{"name", printer.name},
           {"displayName", printer.display_name},
           {"isXprinter", printer.is_xprinter},
           {"accepting", printer.accepting},
           {"isReceiptPpd", printer.is_receipt_ppd},
           {"needsPpdRepair", printer.needs_ppd_repair}};
  // Optional fields go in only when set, after the fixed ones, so an absent value is left out
  // instead of written as null.
  if (printer.ppd_model) out["ppdModel"] = *printer.ppd_model;
  if (printer.device_uri) out["deviceUri"] = *printer.device_uri;
  return out;
}

bool looks_like_thermal(std::string_view text) {
  return printing::contains_any(printing::to_lower(text),
                                {"xprinter", "xp-", "pos-80", "pos-58", "pos 80", "pos 58", "net.xprinter", "gezhi",
                                 "micro-printer", "micro printer", "thermal", "receipt"});
}

std::string display_name_of_queue(std::string_view name) {
  std::string out(name);
  std::replace(out.begin(), out.end(), '_', ' ');
  return out;
}

std::map<std::string, std::string> parse_device_map(std::string_view text) {
  // English CUPS, then the two Portuguese translations in the wild.
  static constexpr std::string_view kPhrases[] = {"device for ", "dispositivo para ", "dispositivo de "};
  std::map<std::string, std::string> devices;
  for (auto raw : split_lines(text)) {
    const std::string line = printing::trim(raw);
    std::size_t rest_at = std::string::npos;
    // Phrases are tried in this order and each may appear anywhere in the line; the first one
    // found ends the search.
    for (auto phrase : kPhrases) {
      if (auto at = line.find(phrase); at != std::string::npos) {
        rest_at = at + phrase.size();
        break;
      }
    }
    if (rest_at == std::string::npos) continue;
    std::string_view rest = std::string_view(line).substr(rest_at);
    // The name ends at the first colon after the phrase; everything after it, colons included, is
    // the URI.
    auto colon = rest.find(':');
    if (colon == std::string_view::npos) continue;
    // A later line for the same queue replaces the earlier URI.
    devices.insert_or_assign(printing::trim(rest.substr(0, colon)), printing::trim(rest.substr(colon + 1)));
  }
  return devices;
}

bool line_reports_accepting(std::string_view line) {
  const std::string lowered = printing::to_lower(line);
  // Checked first because each negation contains a positive word, e.g. "not accepting" contains
  // "accepting".
  if (printing::contains_any(lowered, {"not accepting", "não está aceitando", "não aceitando", "nao esta aceitando"}))
    return false;
  return printing::contains_any(lowered, {"accepting", "aceitando"});
}

PpdFacts ppd_facts_from_text(std::string_view text) {
  PpdFacts facts;
  facts.model = ppd_model_of(text);
  // The whole text is scanned, comments included, so "*% ESC/POS" counts as a receipt keyword.
  const std::string lowered = printing::to_lower(text);
  facts.needs_repair =
      printing::contains_any(lowered, {"tspl", "rastertosnailtspl", "xp-420", "xp-423", "labelgaps", "cmd:tspl"});
  // A label-language keyword overrides the receipt keywords, so the two flags are never both true.
  facts.receipt = !facts.needs_repair &&
                  printing::contains_any(lowered, {"rastertosnailep", "xp-80", "xp-58", "esc/pos", "escpos"});
  return facts;
}

std::optional<PpdFacts> read_ppd_facts(const std::filesystem::path& ppd_file) {
  auto text = printing::read_text_file(ppd_file);
  // A file that the lossy conversion would change has some byte sequence that is not valid UTF-8.
  if (!text || printing::utf8_lossy(*text) != *text) return std::nullopt;
  return ppd_facts_from_text(*text);
}

void sort_printers(std::vector<CupsPrinter>& printers) {
  std::vector<std::pair<std::string, CupsPrinter>> keyed;
  keyed.reserve(printers.size());
  // Each key is computed once, before the printer is moved into the pair.
  for (auto& p : printers) keyed.emplace_back(printing::to_lower(p.display_name), std::move(p));
  std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    // When the flags differ, the thermal one goes first; equal keys keep their input order because
    // the sort is stable.
    if (a.second.is_xprinter != b.second.is_xprinter) return a.second.is_xprinter;
    return a.first < b.first;
  });
  printers.clear();
  for (auto& [key, p] : keyed) printers.push_back(std::move(p));
}

Result<std::vector<CupsPrinter>> list_cups_printers_sync(const CupsPaths& paths) {
  auto run = run_lpstat_a();
  if (!run) return fail(run.error());
  // A failed lpstat is sorted by its text: "no destinations" means zero queues, an unreachable
  // scheduler gets a fixed message, other text becomes an error and silence gives an empty list.
  if (!run->success()) {
    const std::string combined = run->out + run->err;
    if (printing::contains_any(printing::to_lower(combined),
                               {"no destinations", "nenhum destino", "no default destination"}))
      return std::vector<CupsPrinter>{};
    if (says_scheduler_unreachable(combined))
      return fail(fmt::format("Falha ao listar impressoras CUPS: {}", kSchedulerUnreachable));
    if (!printing::trim(combined).empty()) return fail(fmt::format("Falha ao listar impressoras CUPS: {}", run->err));
    return std::vector<CupsPrinter>{};
  }
  const auto devices = device_map_from_cups();
  std::vector<CupsPrinter> printers;
  // Only lines from stdout are read here; stderr is used only in the failure branch above.
  for (auto raw : split_lines(run->out)) {
    // An indented line carries the reason of the line above, not a queue.
    if (!raw.empty() && (raw.front() == ' ' || raw.front() == '\t')) continue;
    const std::string line = printing::trim(raw);
    if (line.empty()) continue;
    // The queue name runs up to the first space or tab, or is the whole line when there is none.
    std::string name = line.substr(0, line.find_first_of(" \t"));
    auto device = devices.find(name);
    // Queues missing from the `lpstat -v` map get no URI and so cannot look thermal through it.
    auto uri = device == devices.end() ? std::nullopt : std::optional<std::string>(device->second);
    printers.push_back(printer_named(std::move(name), line_reports_accepting(line), std::move(uri), paths));
  }
  sort_printers(printers);
  return printers;
}

CupsPrinter queue_for_print(const CupsPaths& paths, const std::string& name, const QueueDevice& device) {
  return printer_named(name, device.accepting, device.device_uri, paths);
}

std::vector<CupsPrinter> list_cups_printers_or_empty(const CupsPaths& paths) {
  auto listed = list_cups_printers_sync(paths);
  // A busy refusal is dropped too, and reads the same as an empty system.
  return listed ? std::move(*listed) : std::vector<CupsPrinter>{};
}

}  // namespace kuvari::printing::cups
