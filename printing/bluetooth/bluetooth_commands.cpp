/*
 * Builds the table of bt_ commands that the dispatcher exposes. Each entry pairs a name, the
 * permission it needs, its argument specs and a failure prefix with a body that calls the platform
 * Bluetooth operations. Bodies turn an operation's result into JSON, or into a failure carrying
 * the error's text. The connect, print and status bodies share the caller's state, whose silent
 * set records printers that gave no status answer; connecting clears a device's entry. The
 * preferred-printer bodies use the state's store and carry an empty prefix.
 */
#include "printing/bluetooth/bluetooth_commands.h"

#include <array>

#include "printing/bluetooth/adapter_identity.h"
#include "printing/bluetooth/platform_operations.h"
#include "printing/bluetooth/preferred_printer_store.h"
#include "printing/bluetooth/printer_checks.h"
#include "printing/common/platform.h"

namespace kuvari::printing::bluetooth {
namespace {

using printing::CommandArgs;
using printing::PreferredDevice;

// An absent optional becomes JSON null, so the key is still present in the answer.
Json nullable(const std::optional<std::string>& text) {
  return text ? Json(*text) : Json(nullptr);
}

// Discards the operation's value: on success the given JSON comes back (null by default), and on
// failure the error's text.
template <class T>
Result<Json> reply(const BtResult<T>& result, Json value = nullptr) {
  if (!result) return fail(result.error().text());
  return value;
}

Result<Json> list_devices_command() {
  auto devices = list_devices();
  if (!devices) return fail(devices.error().text());
  Json out = Json::array();
  for (const auto& device : *devices) out.push_back(to_json(device));
  return out;
}

// Id and name are reported only while connected. Even then either may be null, as with a device
// that was never listed.
Result<Json> connection_status_command() {
  const ConnectionStatus status = connection_status();
  return Json{{"connected", status.connected},
              {"deviceId", status.connected ? nullable(status.device_id) : Json(nullptr)},
              {"deviceName", status.connected ? nullable(status.device_name) : Json(nullptr)}};
}

Result<Json> connect_command(BluetoothPrinterState& state, const std::string& address) {
  // A printer connected again gets asked for its status again.
  state.silent.forget(silent_key(address));
  return reply(connect(address));
}

Result<Json> printer_status_command(BluetoothPrinterState& state) {
  // Passing the silent set lets the reading skip a printer already known not to answer.
  auto reading = connected_printer_status(state.silent);
  if (!reading) return fail(reading.error().text());
  return printing::status_json(*reading);
}

Result<Json> get_preferred(BluetoothPrinterState& state) {
  auto preferred = state.preferred.get();
  return preferred ? printing::to_json(*preferred) : Json(nullptr);
}

Result<Json> set_preferred(BluetoothPrinterState& state, const std::optional<PreferredDevice>& device) {
  // The store's own error is returned as it is; the test shows that the copy in memory is kept.
  if (auto saved = state.preferred.set(device); !saved) return fail(saved.error());
  return Json(nullptr);
}

}  // namespace

printing::CommandSet bluetooth_commands(BluetoothPrinterState& state) {
  using printing::ArgSpec;
  using enum printing::ArgType;
  // Every bt_ command requires this one permission.
  static constexpr std::string_view kPermission = "allow-bluetooth-printer";
  // What the platform worker's failures start with; the preferred record is not the worker's.
  static constexpr std::string_view kWorker = "bluetooth worker: ";
  static constexpr std::array<ArgSpec, 0> kNoArgs{};
  static constexpr std::array kDeviceArgs{ArgSpec{"deviceId", String}};
  static constexpr std::array kPrintArgs{ArgSpec{"bytes", Bytes}};
  static constexpr std::array kSetPreferredArgs{ArgSpec{"device", OptionalPreferredDevice}};
  // Bodies that need state capture it by reference; the others capture nothing.
  return {
      {{"bt_adapter_status", kPermission, kNoArgs, kWorker},
       [](const CommandArgs&) -> Result<Json> {
         // Name and platform tag are fixed per build; only powered is read at call time.
         return Json{{"powered", adapter_powered()}, {"name", adapter_name()}, {"platform", printing::platform_name()}};
       }},
      {{"bt_scan_start", kPermission, kNoArgs, kWorker}, [](const CommandArgs&) { return reply(scan_start()); }},
      {{"bt_scan_stop", kPermission, kNoArgs, kWorker},
       [](const CommandArgs&) -> Result<Json> {
         // The results of scan_stop and disconnect are not checked, so these commands return null
         // every time.
         scan_stop();
         return Json(nullptr);
       }},
      {{"bt_list_devices", kPermission, kNoArgs, kWorker}, [](const CommandArgs&) { return list_devices_command(); }},
      {{"bt_pair", kPermission, kDeviceArgs, kWorker},
       [](const CommandArgs& args) { return reply(pair(args.get<std::string>("deviceId"))); }},
      {{"bt_connect", kPermission, kDeviceArgs, kWorker},
       [&state](const CommandArgs& args) { return connect_command(state, args.get<std::string>("deviceId")); }},
      {{"bt_disconnect", kPermission, kNoArgs, kWorker},
       [](const CommandArgs&) -> Result<Json> {
         disconnect();
         return Json(nullptr);
       }},
      {{"bt_connection_status", kPermission, kNoArgs, kWorker},
       [](const CommandArgs&) { return connection_status_command(); }},
      {{"bt_print_raw", kPermission, kPrintArgs, kWorker},
       [&state](const CommandArgs& args) {
         // print_checked takes the silent set so that it can skip the status queries around a
         // ticket for a printer known to stay silent.
         return reply(print_checked(args.get<std::vector<std::uint8_t>>("bytes"), state.silent));
       }},
      {{"bt_printer_status", kPermission, kNoArgs, kWorker},
       [&state](const CommandArgs&) { return printer_status_command(state); }},
      {{"bt_get_preferred", kPermission, kNoArgs, ""}, [&state](const CommandArgs&) { return get_preferred(state); }},
      {{"bt_set_preferred", kPermission, kSetPreferredArgs, ""},
       [&state](const CommandArgs& args) { return set_preferred(state, args.get_opt<PreferredDevice>("device")); }},
  };
}

}  // namespace kuvari::printing::bluetooth
