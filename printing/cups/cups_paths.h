#pragma once
// Where this transport looks on the file system and which programs it starts
// for the operator. One record per platform; tests point it at temp folders.
#include <filesystem>
#include <string>
#include <vector>

namespace kuvari::printing::cups {

struct DriverLocation {
  std::filesystem::path path;
  // A shared PPD folder only counts when it lists a receipt-printer entry;
  // a folder of the maker's own counts as soon as it exists.
  bool needs_driver_entry = false;
};

struct ToolCall {
  std::string program;
  std::vector<std::string> args;
};

struct CupsPaths {
  std::string platform;                  // reported by the driver status
  std::filesystem::path ppd_dir;         // the CUPS server's queue PPDs
  std::filesystem::path receipt_ppd_80;  // maker's 80 mm receipt PPD
  std::filesystem::path receipt_ppd_58;  // maker's 58 mm receipt PPD
  std::vector<DriverLocation> driver_locations;
  std::filesystem::path dev_dir;  // where Bluetooth serial ports appear
  std::string opener;             // opens a web address in the browser
  // Tried in order to show the system's printer settings; the last one is
  // the fallback whose exit status is not judged.
  std::vector<ToolCall> system_printer_settings;
};

// The values of the platform this build targets.
CupsPaths default_cups_paths();

// "<server root>/ppd": CUPS_SERVERROOT when set (as CUPS itself does), else
// /etc/cups.
std::filesystem::path cups_ppd_dir();

}  // namespace kuvari::printing::cups
