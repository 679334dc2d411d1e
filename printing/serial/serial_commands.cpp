/*
 * Builds the usb_ command set. Each entry pairs a name, the "allow-usb-printer" permission and an
 * argument spec with a lambda that calls one handler here. The handlers share SerialPrinterState
 * through a raw pointer (its connected slot, preferred store, silent set and port_use mutex) and
 * share the config through a shared_ptr. Writes, meaning the connect probe and print_raw, hold
 * port_use shared, so they may overlap one another. A status read asks for it exclusively without
 * waiting and refuses while any write runs. connect probes, then saves the preferred record, and
 * only then sets the connection, so a failed probe or save leaves the connection unset.
 */
#include "printing/serial/serial_commands.h"

#include <fmt/format.h>

#include <array>
#include <mutex>
#include <shared_mutex>

#include "printing/common/print_trace.h"
#include "printing/common/text.h"
#include "printing/serial/libserialport_enumerator.h"
#include "printing/serial/preferred_port_store.h"

namespace kuvari::printing::serial {
namespace {

using printing::CommandArgs;
using printing::UsbPreferred;

// ESC @ (ESC/POS initialise), written on connect as a probe that the port accepts bytes.
constexpr std::uint8_t kEscInit[] = {0x1B, 0x40};

Json optional_json(const std::optional<UsbPreferred>& record) {
  return record ? printing::to_json(*record) : Json(nullptr);
}

// Only 58 and 80 are kept; any other width becomes 80, so 72 gives 80.
std::uint8_t normalise_width(std::uint8_t width) {
  return width == 58 || width == 80 ? width : 80;
}

Result<Json> get_preferred(SerialPrinterState& state) {
  return optional_json(state.preferred.get());
}

// A failed save is returned as is; on success the command answers null.
Result<Json> set_preferred(SerialPrinterState& state, const std::optional<UsbPreferred>& device) {
  if (auto saved = state.preferred.set(device); !saved) return fail(saved.error());
  return Json(nullptr);
}

Json connection_status(SerialPrinterState& state) {
  auto connected = state.connected.get();
  if (!connected) return Json{{"connected", false}, {"path", nullptr}, {"name", nullptr}};
  return Json{{"connected", true}, {"path", connected->path}, {"name", connected->name}};
}

Result<Json> connect(SerialPrinterState& state, const LineTiming& timing, const CommandArgs& args) {
  const auto& path = args.get<std::string>("path");
  // Bluetooth paths are refused before the existence check, so they get the Bluetooth message even
  // when present.
  if (is_bluetooth_serial_path(path, "")) return fail(bluetooth_port_message(path));
  if (!path_exists(path)) {
    return fail(fmt::format(
        "A porta {} não está disponível. Conecte o cabo USB (adaptador USB-C ok), ligue a impressora, atualize a "
        "lista e tente de novo. Portas cu.BT-* são Bluetooth.",
        path));
  }
  // A reconnected printer gets asked for its status again.
  state.silent.forget(path);
  {
    std::shared_lock writing(state.port_use);
    // A failed probe returns before the preferred record or the connection changes.
    if (auto probed = write_to_device(path, kEscInit, timing); !probed) return fail(probed.error());
  }

  const std::optional<std::uint8_t> width = args.get_opt<std::uint8_t>("paperWidth");
  // The width is derived from the current record, whichever port it names, and is saved in the
  // same update. If the save fails, the record is an error and the connection is not set.
  auto record = state.preferred.update([&](const std::optional<UsbPreferred>& current) {
    // The width asked for, else the one kept for this printer, else 80 mm.
    std::uint8_t kept = 80;
    // Example: paperWidth null after a saved 58 keeps 58; paperWidth 72 keeps 72, which
    // normalise_width turns into 80.
    if (width)
      kept = *width;
    else if (current && current->paper_width)
      kept = *current->paper_width;
    return UsbPreferred{path, args.get<std::string>("name"), normalise_width(kept)};
  });
  if (!record) return fail(record.error());
  state.connected.set(*record);
  return printing::to_json(*record);
}

// Uses config.paths so the tests can point discovery at a temporary tree.
Result<Json> list_ports_command(const SerialConfig& config) {
  auto ports = list_ports(config.paths, *config.enumerator);
  if (!ports) return fail(ports.error());
  Json out = Json::array();
  for (const auto& port : *ports) out.push_back(to_json(port));
  return out;
}

// The `path` argument when not blank, else the connected port, else the preferred one.
Result<std::string> target_port(SerialPrinterState& state, const CommandArgs& args) {
  const auto connected = state.connected.get();
  // cached() is read rather than get(), so after a restart the saved record targets prints only
  // once something, such as usb_get_preferred, has loaded it.
  const auto preferred = state.preferred.cached();
  // Whitespace alone counts as blank, but a non-blank path is returned untrimmed.
  if (auto path = args.get_opt<std::string>("path"); path && !printing::trim(*path).empty()) return *path;
  if (connected) return connected->path;
  if (preferred) return preferred->path;
  return fail("Nenhuma impressora USB conectada. Clique em Conectar na porta desejada.");
}

Result<Json> print_raw(SerialPrinterState& state, const LineTiming& timing, const CommandArgs& args) {
  auto target = target_port(state, args);
  if (!target) return fail(target.error());
  printing::trace_destination(*target);
  const auto& bytes = args.get<std::vector<std::uint8_t>>("bytes");
  // Held for the whole write, which makes a concurrent printer_status fail fast instead of reading
  // mid-ticket.
  std::shared_lock writing(state.port_use);
  if (auto written = write_to_device(*target, bytes, timing, &state.silent); !written) return fail(written.error());
  return Json(nullptr);
}

Result<Json> printer_status(SerialPrinterState& state, const LineTiming& timing, const CommandArgs& args) {
  auto target = target_port(state, args);
  if (!target) return fail(target.error());
  // try_to_lock fails at once while any writer holds the shared lock.
  std::unique_lock idle(state.port_use, std::try_to_lock);
  if (!idle.owns_lock()) return fail("A impressora está imprimindo agora.");
  // Passes the silent set by reference; print_raw passes it as a pointer.
  auto reading = read_device_status(*target, timing, state.silent);
  if (!reading) return fail(reading.error());
  return printing::status_json(*reading);
}

}  // namespace

printing::CommandSet serial_commands(SerialPrinterState& state, SerialConfig config) {
  using printing::ArgSpec;
  using enum printing::ArgType;
  static constexpr std::string_view kPermission = "allow-usb-printer";
  static constexpr std::array<ArgSpec, 0> kNoArgs{};
  static constexpr std::array kSetPreferredArgs{ArgSpec{"device", OptionalUsbPreferred}};
  static constexpr std::array kConnectArgs{ArgSpec{"path", String}, ArgSpec{"name", String},
                                           ArgSpec{"paperWidth", OptionalU8}};
  static constexpr std::array kPrintArgs{ArgSpec{"path", OptionalString}, ArgSpec{"bytes", Bytes}};
  static constexpr std::array kStatusArgs{ArgSpec{"path", OptionalString}};
  // A null enumerator means the real libserialport one.
  if (!config.enumerator) config.enumerator = std::make_shared<LibserialportEnumerator>();
  auto shared = std::make_shared<const SerialConfig>(std::move(config));
  // Raw pointer into caller-owned state; every lambda below dereferences it, so `state` must
  // outlive the set.
  SerialPrinterState* s = &state;
  return {
      {{"usb_list_ports", kPermission, kNoArgs, ""},
       [shared](const CommandArgs&) { return list_ports_command(*shared); }},
      {{"usb_get_preferred", kPermission, kNoArgs, ""}, [s](const CommandArgs&) { return get_preferred(*s); }},
      {{"usb_set_preferred", kPermission, kSetPreferredArgs, ""},
       [s](const CommandArgs& args) { return set_preferred(*s, args.get_opt<UsbPreferred>("device")); }},
      {{"usb_connection_status", kPermission, kNoArgs, ""},
       [s](const CommandArgs&) -> Result<Json> { return connection_status(*s); }},
      {{"usb_connect", kPermission, kConnectArgs, ""},
       [s, shared](const CommandArgs& args) { return connect(*s, shared->timing, args); }},
      {{"usb_disconnect", kPermission, kNoArgs, ""},
       [s](const CommandArgs&) -> Result<Json> {
         // Clears only the connection; the saved preference stays.
         s->connected.set(std::nullopt);
         return Json(nullptr);
       }},
      {{"usb_print_raw", kPermission, kPrintArgs, ""},
       [s, shared](const CommandArgs& args) { return print_raw(*s, shared->timing, args); }},
      {{"usb_printer_status", kPermission, kStatusArgs, ""},
       [s, shared](const CommandArgs& args) { return printer_status(*s, shared->timing, args); }},
  };
}

}  // namespace kuvari::printing::serial
