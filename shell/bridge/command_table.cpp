#include "shell/bridge/command_table.h"

#include <array>

namespace kuvari::shell {
namespace {

using enum ArgType;

constexpr std::string_view kCups = "allow-cups-printer";
constexpr std::string_view kPrefs = "allow-print-prefs";
constexpr std::string_view kUsb = "allow-usb-printer";
constexpr std::string_view kBt = "allow-bluetooth-printer";
constexpr std::string_view kLog = "allow-app-log";
constexpr std::string_view kBtPrefix = "bluetooth worker: ";
constexpr bool kRunsTools = true;

constexpr std::array<ArgSpec, 0> kNone{};
constexpr std::array kCupsAdd{ArgSpec{"uri", String}, ArgSpec{"displayName", OptionalString},
                              ArgSpec{"paperWidth", OptionalU8}};
constexpr std::array kCupsRepair{ArgSpec{"queue", String}, ArgSpec{"paperWidth", OptionalU8}};
constexpr std::array kCupsSetPreferred{ArgSpec{"device", OptionalCupsPreferred}};
constexpr std::array kCupsPrint{ArgSpec{"queue", OptionalString}, ArgSpec{"bytes", Bytes},
                                ArgSpec{"keepPreferred", OptionalBool}};
constexpr std::array kPrefsSet{ArgSpec{"prefs", PrintPrefs}};
constexpr std::array kStationsSet{ArgSpec{"stations", Stations}};
constexpr std::array kUsbSetPreferred{ArgSpec{"device", OptionalUsbPreferred}};
constexpr std::array kUsbConnect{ArgSpec{"path", String}, ArgSpec{"name", String}, ArgSpec{"paperWidth", OptionalU8}};
constexpr std::array kUsbPrint{ArgSpec{"path", OptionalString}, ArgSpec{"bytes", Bytes}};
constexpr std::array kUsbStatus{ArgSpec{"path", OptionalString}};
constexpr std::array kBtDevice{ArgSpec{"deviceId", String}};
constexpr std::array kBtPrint{ArgSpec{"bytes", Bytes}};
constexpr std::array kBtSetPreferred{ArgSpec{"device", OptionalPreferredDevice}};
constexpr std::array kAppLog{ArgSpec{"tag", String}, ArgSpec{"message", String}, ArgSpec{"level", OptionalString}};

constexpr std::array<CommandSpec, 36> kCommands{{
    {"cups_driver_status", kCups, kNone, "", kRunsTools},
    {"cups_list_printers", kCups, kNone, "", kRunsTools},
    {"cups_list_usb_devices", kCups, kNone, "", kRunsTools},
    {"cups_add_usb_printer", kCups, kCupsAdd, "", kRunsTools},
    {"cups_repair_printer", kCups, kCupsRepair, "", kRunsTools},
    {"cups_get_preferred", kCups, kNone, ""},
    {"cups_set_preferred", kCups, kCupsSetPreferred, ""},
    {"cups_print_raw", kCups, kCupsPrint, "", kRunsTools},
    {"cups_open_system_printers", kCups, kNone, "", kRunsTools},
    {"cups_open_xprinter_driver_page", kCups, kNone, "", kRunsTools},
    {"print_get_prefs", kPrefs, kNone, ""},
    {"print_set_prefs", kPrefs, kPrefsSet, ""},
    {"print_get_stations", kPrefs, kNone, ""},
    {"print_set_stations", kPrefs, kStationsSet, ""},
    {"usb_list_ports", kUsb, kNone, ""},
    {"usb_get_preferred", kUsb, kNone, ""},
    {"usb_set_preferred", kUsb, kUsbSetPreferred, ""},
    {"usb_connection_status", kUsb, kNone, ""},
    {"usb_connect", kUsb, kUsbConnect, ""},
    {"usb_disconnect", kUsb, kNone, ""},
    {"usb_print_raw", kUsb, kUsbPrint, ""},
    {"usb_printer_status", kUsb, kUsbStatus, ""},
    {"bt_adapter_status", kBt, kNone, kBtPrefix},
    {"bt_scan_start", kBt, kNone, kBtPrefix},
    {"bt_scan_stop", kBt, kNone, kBtPrefix},
    {"bt_list_devices", kBt, kNone, kBtPrefix},
    {"bt_pair", kBt, kBtDevice, kBtPrefix},
    {"bt_connect", kBt, kBtDevice, kBtPrefix},
    {"bt_disconnect", kBt, kNone, kBtPrefix},
    {"bt_connection_status", kBt, kNone, kBtPrefix},
    {"bt_print_raw", kBt, kBtPrint, kBtPrefix},
    {"bt_printer_status", kBt, kNone, kBtPrefix},
    {"bt_get_preferred", kBt, kNone, ""},
    {"bt_set_preferred", kBt, kBtSetPreferred, ""},
    {"app_log", kLog, kAppLog, ""},
    {"app_diagnostics", kLog, kNone, ""},
}};

constexpr std::array<std::string_view, 5> kGranted{kBt, kCups, kPrefs, kUsb, kLog};

}  // namespace

std::span<const CommandSpec> command_table() {
  return kCommands;
}

const CommandSpec* find_command(std::string_view name) {
  for (const auto& spec : kCommands) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

std::span<const std::string_view> granted_permission_sets() {
  return kGranted;
}

}  // namespace kuvari::shell
