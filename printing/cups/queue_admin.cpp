/*
 * Creates, repairs and inspects CUPS queues for receipt printers by running lpadmin, cancel,
 * cupsenable, lpstat and lpinfo, and opens the system printer settings or a browser. Before
 * lpadmin runs, the receipt PPD is resolved, trying the file that matches the paper width first.
 * Add and repair read the queue list again after changing it, so the returned CupsPrinter is what
 * CUPS reports. Add falls back to a record built here when the queue does not show up in the list.
 * driver_status folds scheduler state, driver detection, the thermal USB device count and the
 * queue count into one hint.
 */
#include "printing/cups/queue_admin.h"

#include <fmt/format.h>

#include <algorithm>
#include <system_error>

#include "printing/common/directory_listing.h"
#include "printing/common/text.h"
#include "printing/common/tool_runner.h"
#include "printing/cups/cups_tools.h"
#include "printing/cups/queue_names.h"
#include "printing/cups/usb_devices.h"

namespace kuvari::printing::cups {
namespace {

// symlink_status makes a dangling symlink count as present. The error_code overload keeps a failed
// stat from throwing, so it reads as absent.
bool entry_exists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec));
}

// Only ever called with names that passed check_queue_name.
void run_ignored(const std::string& program, const std::string& queue) {
  (void)run_cups_tool(program, {queue});
}

// Builds the record for a queue that was just created or reused but did not show up in the
// listing. The receipt, accepting and XPrinter flags are set without asking CUPS.
CupsPrinter made_here(const std::string& name, const std::string& display_name, std::string model,
                      const std::string& uri) {
  CupsPrinter printer;
  printer.name = name;
  printer.display_name = display_name;
  printer.ppd_model = std::move(model);
  printer.device_uri = uri;
  printer.is_xprinter = printer.accepting = printer.is_receipt_ppd = true;
  return printer;
}

std::optional<CupsPrinter> find_named(const std::vector<CupsPrinter>& printers, std::string_view name) {
  auto it = std::find_if(printers.begin(), printers.end(), [&](const CupsPrinter& p) { return p.name == name; });
  if (it == printers.end()) return std::nullopt;
  return *it;
}

// A queue found by its device URI is kept as it is. Only a non-receipt PPD or the repair flag
// makes it run lpadmin and cancel the queued jobs. If the listing fails afterwards, the whole call
// fails even though the queue exists.
Result<CupsPrinter> reuse_queue(const CupsPaths& paths, const CupsPrinter& queue, const std::string& display_name,
                                const std::string& uri, PaperWidth width) {
  if (!queue.is_receipt_ppd || queue.needs_ppd_repair) {
    if (auto applied = apply_receipt_ppd(paths, queue.name, width); !applied) return fail(applied.error());
    cancel_queue_jobs(queue.name);
  }
  auto listed = list_cups_printers_sync(paths);
  if (!listed) return fail(listed.error());
  if (auto again = find_named(*listed, queue.name)) return *again;
  return made_here(queue.name, display_name, "XP-80", uri);
}

// The name is lowercased before the check. Besides looks_like_thermal, a name containing "pos-"
// also counts as a driver.
bool name_looks_like_driver(const std::string& name) {
  const std::string lowered = printing::to_lower(printing::utf8_lossy(name));
  return looks_like_thermal(lowered) || lowered.find("pos-") != std::string::npos;
}

// A location that needs a driver entry counts only if one of its directory entries looks like a
// driver. A directory that cannot be listed counts as no driver.
bool location_counts(const DriverLocation& location) {
  if (!entry_exists(location.path)) return false;
  if (!location.needs_driver_entry) return true;
  const auto names = printing::list_directory(location.path);
  return names && std::ranges::any_of(*names, name_looks_like_driver);
}

// Cases are tried in priority order: no CUPS, unqueued thermal devices with a driver, unqueued
// thermal devices without one, driver only, and neither. Example: CUPS is up, thermal 1, queues 0,
// driver true gives the "Achamos 1 térmica USB" text that points to adding a queue.
std::string hint_for(bool cups_available, bool driver, std::size_t thermal, std::size_t queues) {
  if (!cups_available) return "CUPS não está disponível neste sistema.";
  if (thermal > 0 && queues == 0 && driver)
    return fmt::format(
        "Achamos {} térmica USB (ex.: GEZHI) — elas não aparecem em /dev/cu.* porque são classe Printer, não serial. "
        "Use “Adicionar fila” abaixo (driver XPrinter já detectado).",
        thermal);
  if (thermal > 0 && queues == 0)
    return fmt::format(
        "Achamos {} térmica USB, mas o driver XPrinter ainda não foi detectado. Instale o .pkg net.xprinter.drv e "
        "depois adicione a fila.",
        thermal);
  if (driver)
    return "Driver/PPD XPrinter detectado. Impressoras USB classe Printer (GEZHI/XPrinter) não criam porta em /dev — "
           "use a lista CUPS abaixo.";
  return "Driver XPrinter (net.xprinter.drv) não detectado. Instale o .pkg oficial da XPrinter (não redistribuímos o "
         "pacote proprietário no app), depois adicione a impressora no macOS.";
}

}  // namespace

Json to_json(const CupsDriverStatus& status) {
  return Json{{"platform", status.platform},
              {"cupsAvailable", status.cups_available},
              {"xprinterDriverDetected", status.xprinter_driver_detected},
              {"hint", status.hint}};
}

Result<std::filesystem::path> resolve_xprinter_ppd(const CupsPaths& paths, PaperWidth width) {
  // Width 58 tries the 58 mm PPD first and then the 80 mm one. Any other width, nullopt included,
  // tries 80 first, so the default repair uses the 80 mm file.
  const bool narrow = width == std::uint8_t{58};
  const auto& first = narrow ? paths.receipt_ppd_58 : paths.receipt_ppd_80;
  const auto& second = narrow ? paths.receipt_ppd_80 : paths.receipt_ppd_58;
  std::error_code ec;
  // Passing ec makes an unreadable path count as missing instead of throwing.
  if (std::filesystem::exists(first, ec)) return first;
  if (std::filesystem::exists(second, ec)) return second;
  return fail("PPD XPrinter não encontrado. Instale o .pkg net.xprinter.drv e tente de novo.");
}

Result<void> apply_receipt_ppd(const CupsPaths& paths, const std::string& queue, PaperWidth width) {
  if (auto checked = check_queue_name(queue); !checked) return checked;
  auto ppd = resolve_xprinter_ppd(paths, width);
  if (!ppd) return fail(ppd.error());
  auto run = run_cups_tool("lpadmin", {"-p", queue, "-P", ppd->string(), "-E"});
  // A busy error is passed on unchanged. Any other start failure gets the "Falha ao executar
  // lpadmin" prefix.
  if (!run)
    return fail(is_cups_busy(run.error()) ? run.error() : fmt::format("Falha ao executar lpadmin: {}", run.error()));
  // On a non-zero exit, the stderr text is appended as it came, trailing newline included.
  if (!run->success())
    return fail(fmt::format("Não foi possível aplicar PPD de recibo (XP-80/58) em '{}': {}", queue, run->err));
  return {};
}

void cancel_queue_jobs(const std::string& queue) {
  // An invalid name makes this return quietly, with no tool started.
  if (!check_queue_name(queue)) return;
  (void)run_cups_tool("cancel", {"-a", queue});
}

Result<CupsPrinter> add_usb_printer(const CupsPaths& paths, std::string_view raw_uri,
                                    const std::optional<std::string>& display_name, PaperWidth width) {
  const std::string uri = printing::trim(raw_uri);
  if (!uri.starts_with("usb://")) return fail("URI USB inválida.");
  const std::string shown =
      (display_name && !printing::trim(*display_name).empty()) ? *display_name : display_name_from_usb_uri(uri);
  const std::string name = queue_name_for(shown);
  auto ppd = resolve_xprinter_ppd(paths, width);
  if (!ppd) return fail(ppd.error());
  // A queue already bound to this URI is reused instead of being created twice. Its name comes
  // from CUPS, so it is checked here. If the listing fails, the code goes straight to creating the
  // queue.
  if (auto listed = list_cups_printers_sync(paths)) {
    auto it = std::find_if(listed->begin(), listed->end(), [&](const CupsPrinter& p) { return p.device_uri == uri; });
    if (it != listed->end()) {
      if (auto checked = check_queue_name(it->name); !checked) return fail(checked.error());
      return reuse_queue(paths, *it, shown, uri, width);
    }
  }
  auto run = run_cups_tool(
      "lpadmin", {"-p", name, "-E", "-v", uri, "-P", ppd->string(), "-D", shown, "-o", "printer-is-shared=false"});
  if (!run)
    return fail(is_cups_busy(run.error()) ? run.error() : fmt::format("Falha ao executar lpadmin: {}", run.error()));
  if (!run->success())
    return fail(fmt::format(
        "Não foi possível criar a fila CUPS '{}': {}. Tente em Ajustes > Impressoras (Use → Select Software → Xprinter "
        "XP-80).",
        name, run->err));
  // The model follows the width: 58 gives XP-58, and anything else gives XP-80.
  return made_here(name, shown, width == std::uint8_t{58} ? "XP-58" : "XP-80", uri);
}

Result<CupsPrinter> repair_printer(const CupsPaths& paths, std::string_view raw_queue, PaperWidth width) {
  // The name is trimmed before it is checked, so " -x " is refused as "-x".
  const std::string queue = printing::trim(raw_queue);
  if (queue.empty()) return fail("Informe a fila CUPS.");
  if (auto checked = check_queue_name(queue); !checked) return fail(checked.error());
  // Without the receipt PPD nothing can be repaired: no tool runs.
  if (auto ppd = resolve_xprinter_ppd(paths, width); !ppd) return fail(ppd.error());
  // lpadmin -p on an unknown name would create an empty queue instead.
  if (auto before = list_cups_printers_sync(paths); before && !find_named(*before, queue))
    return fail(fmt::format("Fila '{}' não encontrada.", queue));
  if (auto applied = apply_receipt_ppd(paths, queue, width); !applied) return fail(applied.error());
  cancel_queue_jobs(queue);
  // The outcome of cupsenable is ignored. Success is judged by the listing that follows.
  run_ignored("cupsenable", queue);
  auto listed = list_cups_printers_sync(paths);
  if (!listed) return fail(listed.error());
  if (auto found = find_named(*listed, queue)) return *found;
  return fail(fmt::format("Fila '{}' não encontrada após correção.", queue));
}

// Filesystem locations are checked first. The lpinfo -m model list is only a fallback, and a
// failed or non-zero run counts as not detected.
bool xprinter_driver_detected(const CupsPaths& paths) {
  for (const auto& location : paths.driver_locations) {
    if (location_counts(location)) return true;
  }
  auto run = run_cups_listing("lpinfo", {"-m"});
  return run && run->success() && looks_like_thermal(run->out);
}

CupsDriverStatus driver_status(const CupsPaths& paths) {
  CupsDriverStatus status;
  status.platform = paths.platform;
  auto lpstat = run_cups_listing("lpstat", {"-r"});
  // lpstat -r exits 0 even when it reports the scheduler as stopped.
  status.cups_available =
      lpstat && lpstat->success() &&
      !printing::contains_any(printing::to_lower(lpstat->out + lpstat->err), {"not running", "não está"});
  status.xprinter_driver_detected = xprinter_driver_detected(paths);
  std::size_t thermal = 0;
  // A failed device listing counts as zero thermal devices, and a failed queue listing below
  // counts as zero queues.
  if (auto devices = list_usb_devices_sync(paths))
    thermal = static_cast<std::size_t>(
        std::count_if(devices->begin(), devices->end(), [](const auto& d) { return d.is_thermal; }));
  std::size_t queues = 0;
  if (auto listed = list_cups_printers_sync(paths)) queues = listed->size();
  status.hint = hint_for(status.cups_available, status.xprinter_driver_detected, thermal, queues);
  return status;
}

Result<void> open_system_printers(const CupsPaths& paths) {
  const auto& calls = paths.system_printer_settings;
  for (std::size_t i = 0; i < calls.size(); ++i) {
    auto run = printing::run_launcher(calls[i].program, calls[i].args);
    // For the last launcher, only a failure to start is an error; its exit status is ignored.
    if (i + 1 == calls.size()) {
      if (!run) return fail(run.error());
      return {};
    }
    // Still running counts as opened: it is showing something.
    if (run && run->value_or(0) == 0) return {};
  }
  // Reached only when the launcher list is empty.
  return {};
}

Result<void> open_driver_page(const CupsPaths& paths, const std::string& url) {
  // The exit status of the opener is ignored; only a failure to start is reported.
  auto run = printing::run_launcher(paths.opener, {url});
  if (!run) return fail(fmt::format("Falha ao abrir o navegador: {}", run.error()));
  return {};
}

}  // namespace kuvari::printing::cups
