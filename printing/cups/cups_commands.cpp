/*
 * Builds the ten cups_ commands: each pairs a spec (name, the shared permission, its argument list
 * and, for those that run external tools, the kRunsTools flag) with a body that calls the queue,
 * device or print functions and turns the Result into Json. The environment is moved into one
 * shared, read-only object that every tool-running body captures by copy, so the paths and the USB
 * writer live as long as any body does. The preference bodies and printing reach `state` by
 * reference, so the caller's CupsPrinterState must outlive the set. Printing resolves a queue,
 * sends the bytes, and only then rewrites the stored preference.
 */
#include "printing/cups/cups_commands.h"

#include <fmt/format.h>

#include <array>
#include <memory>

#include "printing/common/print_trace.h"
#include "printing/common/text.h"
#include "printing/cups/preferred_store.h"
#include "printing/cups/queue_admin.h"
#include "printing/cups/usb_devices.h"
#include "printing/cups/usb_direct/direct_writer.h"
#include "printing/cups/usb_direct/libusb_bus.h"

namespace kuvari::printing::cups {
namespace {

using printing::CommandArgs;

// Converts each record with to_json, in vector order; an empty vector gives an empty Json array,
// not null.
template <class Record>
Json array_of(const std::vector<Record>& records) {
  Json out = Json::array();
  for (const auto& r : records) out.push_back(to_json(r));
  return out;
}

// A new libusb bus is opened on every call, so devices are enumerated again for each print. If
// enumeration fails, nothing is written and the error carries the USB error text. Otherwise
// write_direct does the work, using the real sleep for its waits and the shared `silent` set.
Result<void> write_over_libusb(const std::string& uri, std::span<const std::uint8_t> bytes,
                               printing::SilentPrinters& silent) {
  auto bus = usb_direct::open_libusb_bus();
  if (!bus) return fail(fmt::format("Falha ao enumerar USB: {}", usb_direct::usb_error_text(bus.error())));
  return usb_direct::write_direct(**bus, uri, bytes, usb_direct::real_sleep, silent);
}

// The new record always names the printed queue. The display name is kept only when the previous
// record was for this same queue; otherwise it is derived from the queue name, e.g. "Cozinha_Rede"
// becomes "Cozinha Rede". The paper width is carried over from any previous record, even one for
// another queue: a stored {Outra, width 58} followed by a print to Cozinha_Rede stores width 58.
// With no previous record the width stays at its default.
printing::CupsPreferred preferred_after_print(const std::optional<printing::CupsPreferred>& previous,
                                              const std::string& queue) {
  printing::CupsPreferred next;
  next.name = queue;
  next.display_name = (previous && previous->name == queue) ? previous->display_name : display_name_of_queue(queue);
  if (previous) next.paper_width = previous->paper_width;
  return next;
}

// An explicit queue that is not blank wins. A whitespace-only queue counts as absent and falls
// back to the stored preference. With neither, the command fails before any bytes are sent.
Result<Json> print_raw(CupsPrinterState& state, const RawPrintRoads& roads, const CommandArgs& args) {
  const auto previous = state.preferred.get();
  auto requested = args.get_opt<std::string>("queue");
  std::string queue;
  // The trim only decides emptiness; the untrimmed string is what gets printed to and stored.
  if (requested && !printing::trim(*requested).empty())
    queue = *requested;
  else if (previous)
    queue = previous->name;
  else
    return fail("Nenhuma impressora USB do sistema preferida. Escolha uma fila em Loja > Impressão > USB.");
  printing::trace_destination(queue);
  const auto& bytes = args.get<std::vector<std::uint8_t>>("bytes");
  // A failed print returns here, so the stored preference changes only after bytes were delivered.
  if (auto printed = print_raw_cups(roads, queue, bytes); !printed) return fail(printed.error());
  // A kitchen station's ticket must not move the default printer to the station's queue.
  if (args.get_opt<bool>("keepPreferred").value_or(false)) return Json(nullptr);
  // The update callback gets the value stored at update time, not the `previous` snapshot read at
  // entry. If storing fails, the command fails even though the ticket already printed.
  auto stored = state.preferred.update(
      [&](const std::optional<printing::CupsPreferred>& current) { return preferred_after_print(current, queue); });
  if (!stored) return fail(stored.error());
  return Json(nullptr);
}

// Chosen at compile time: a void Result becomes Json null, a type with begin() becomes a Json
// array through array_of, and anything else goes through to_json. An error passes through
// unchanged.
template <class T>
Result<Json> as_json(Result<T> result) {
  if (!result) return fail(result.error());
  if constexpr (std::is_same_v<T, void>)
    return Json(nullptr);
  else if constexpr (requires { result->begin(); })
    return array_of(*result);
  else
    return to_json(*result);
}

}  // namespace

// The writer captures `state.silent` by reference, which is why `state` must outlive the returned
// environment. The driver page URL is copied into an owned string.
CupsEnvironment default_cups_environment(std::string_view driver_page_url, CupsPrinterState& state) {
  DirectWriter writer = [&silent = state.silent](const std::string& uri, std::span<const std::uint8_t> bytes) {
    return write_over_libusb(uri, bytes, silent);
  };
  return CupsEnvironment{RawPrintRoads{default_cups_paths(), std::move(writer)}, std::string(driver_page_url)};
}

printing::CommandSet cups_commands(CupsPrinterState& state, CupsEnvironment environment) {
  using printing::ArgSpec;
  using enum printing::ArgType;
  // Every command uses this one permission. get/set preferred leave out kRunsTools because their
  // bodies only touch `state.preferred`.
  static constexpr std::string_view kPermission = "allow-cups-printer";
  static constexpr bool kRunsTools = true;
  static constexpr std::array<ArgSpec, 0> kNoArgs{};
  static constexpr std::array kAddArgs{ArgSpec{"uri", String}, ArgSpec{"displayName", OptionalString},
                                       ArgSpec{"paperWidth", OptionalU8}};
  static constexpr std::array kRepairArgs{ArgSpec{"queue", String}, ArgSpec{"paperWidth", OptionalU8}};
  static constexpr std::array kSetPreferredArgs{ArgSpec{"device", OptionalCupsPreferred}};
  static constexpr std::array kPrintArgs{ArgSpec{"queue", OptionalString}, ArgSpec{"bytes", Bytes},
                                         ArgSpec{"keepPreferred", OptionalBool}};
  // The environment is moved into a shared const object. `paths` refers into that object, and each
  // body that uses `paths` also holds a copy of `env`, which keeps the object it refers to alive.
  auto env = std::make_shared<const CupsEnvironment>(std::move(environment));
  const CupsPaths& paths = env->roads.paths;
  return {
      {{"cups_driver_status", kPermission, kNoArgs, "", kRunsTools},
       [env, &paths](const CommandArgs&) -> Result<Json> { return to_json(driver_status(paths)); }},
      {{"cups_list_printers", kPermission, kNoArgs, "", kRunsTools},
       [env, &paths](const CommandArgs&) { return as_json(list_cups_printers_sync(paths)); }},
      {{"cups_list_usb_devices", kPermission, kNoArgs, "", kRunsTools},
       [env, &paths](const CommandArgs&) { return as_json(list_usb_devices_sync(paths)); }},
      {{"cups_add_usb_printer", kPermission, kAddArgs, "", kRunsTools},
       [env, &paths](const CommandArgs& args) {
         // Only `uri` is required here. An absent display name or paper width is passed on as
         // nullopt.
         return as_json(add_usb_printer(paths, args.get<std::string>("uri"), args.get_opt<std::string>("displayName"),
                                        args.get_opt<std::uint8_t>("paperWidth")));
       }},
      {{"cups_repair_printer", kPermission, kRepairArgs, "", kRunsTools},
       [env, &paths](const CommandArgs& args) {
         return as_json(
             repair_printer(paths, args.get<std::string>("queue"), args.get_opt<std::uint8_t>("paperWidth")));
       }},
      {{"cups_get_preferred", kPermission, kNoArgs, ""},
       [&state](const CommandArgs&) -> Result<Json> {
         // When nothing is stored, the command answers with Json null instead of an error.
         auto preferred = state.preferred.get();
         return preferred ? printing::to_json(*preferred) : Json(nullptr);
       }},
      {{"cups_set_preferred", kPermission, kSetPreferredArgs, ""},
       [&state](const CommandArgs& args) -> Result<Json> {
         // The optional device is passed to set exactly as received, including when it is absent.
         return as_json(state.preferred.set(args.get_opt<printing::CupsPreferred>("device")));
       }},
      {{"cups_print_raw", kPermission, kPrintArgs, "", kRunsTools},
       [env, &state](const CommandArgs& args) { return print_raw(state, env->roads, args); }},
      {{"cups_open_system_printers", kPermission, kNoArgs, "", kRunsTools},
       [env, &paths](const CommandArgs&) { return as_json(open_system_printers(paths)); }},
      {{"cups_open_xprinter_driver_page", kPermission, kNoArgs, "", kRunsTools},
       [env](const CommandArgs&) { return as_json(open_driver_page(env->roads.paths, env->driver_page_url)); }},
  };
}

}  // namespace kuvari::printing::cups
