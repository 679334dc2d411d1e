#include "shell/bridge/command_table.h"

#include <array>

namespace kuvari::shell {
namespace {

using enum ArgType;

constexpr std::string_view kCups = "allow-cups-printer";
constexpr std::string_view kPrefs = "allow-print-prefs";
constexpr std::string_view kUsb = "allow-usb-printer";
constexpr std::string_view kBt = "allow-bluetooth-printer";
constexpr std::string_view kBtPrefix = "bluetooth worker: ";

constexpr std::array<ArgSpec, 0> kNone{};
constexpr std::array kCupsAdd{ArgSpec{"uri", String}, ArgSpec{"displayName", OptionalString},
                              ArgSpec{"paperWidth", OptionalU8}};
constexpr std::array kCupsRepair{ArgSpec{"queue", String}, ArgSpec{"paperWidth", OptionalU8}};
constexpr std::array kCupsSetPreferred{ArgSpec{"device", OptionalCupsPreferred}};
constexpr std::array kCupsPrint{ArgSpec{"queue", OptionalString}, ArgSpec{"bytes", Bytes}};
constexpr std::array kPrefsSet{ArgSpec{"prefs", PrintPrefs}};
constexpr std::array kUsbSetPreferred{ArgSpec{"device", OptionalUsbPreferred}};
constexpr std::array kUsbConnect{ArgSpec{"path", String}, ArgSpec{"name", String}, ArgSpec{"paperWidth", OptionalU8}};
constexpr std::array kUsbPrint{ArgSpec{"path", OptionalString}, ArgSpec{"bytes", Bytes}};
constexpr std::array kBtDevice{ArgSpec{"deviceId", String}};
constexpr std::array kBtPrint{ArgSpec{"bytes", Bytes}};
constexpr std::array kBtSetPreferred{ArgSpec{"device", OptionalPreferredDevice}};

constexpr std::array<CommandSpec, 30> kCommands{{
    {"cups_driver_status", kCups, kNone, false, ""},
    {"cups_list_printers", kCups, kNone, true, ""},
    {"cups_list_usb_devices", kCups, kNone, true, ""},
    {"cups_add_usb_printer", kCups, kCupsAdd, true, ""},
    {"cups_repair_printer", kCups, kCupsRepair, true, ""},
    {"cups_get_preferred", kCups, kNone, false, ""},
    {"cups_set_preferred", kCups, kCupsSetPreferred, false, ""},
    {"cups_print_raw", kCups, kCupsPrint, true, ""},
    {"cups_open_system_printers", kCups, kNone, false, ""},
    {"cups_open_xprinter_driver_page", kCups, kNone, false, ""},
    {"print_get_prefs", kPrefs, kNone, false, ""},
    {"print_set_prefs", kPrefs, kPrefsSet, false, ""},
    {"usb_list_ports", kUsb, kNone, true, ""},
    {"usb_get_preferred", kUsb, kNone, false, ""},
    {"usb_set_preferred", kUsb, kUsbSetPreferred, false, ""},
    {"usb_connection_status", kUsb, kNone, false, ""},
    {"usb_connect", kUsb, kUsbConnect, true, ""},
    {"usb_disconnect", kUsb, kNone, false, ""},
    {"usb_print_raw", kUsb, kUsbPrint, true, ""},
    {"bt_adapter_status", kBt, kNone, true, kBtPrefix},
    {"bt_scan_start", kBt, kNone, true, kBtPrefix},
    {"bt_scan_stop", kBt, kNone, true, kBtPrefix},
    {"bt_list_devices", kBt, kNone, true, kBtPrefix},
    {"bt_pair", kBt, kBtDevice, true, kBtPrefix},
    {"bt_connect", kBt, kBtDevice, true, kBtPrefix},
    {"bt_disconnect", kBt, kNone, true, kBtPrefix},
    {"bt_connection_status", kBt, kNone, true, kBtPrefix},
    {"bt_print_raw", kBt, kBtPrint, true, kBtPrefix},
    {"bt_get_preferred", kBt, kNone, false, ""},
    {"bt_set_preferred", kBt, kBtSetPreferred, false, ""},
}};

constexpr std::array<std::string_view, 4> kGranted{kBt, kCups, kPrefs, kUsb};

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
