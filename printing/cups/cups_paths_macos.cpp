#include "printing/cups/cups_paths.h"

namespace kuvari::printing::cups {

CupsPaths default_cups_paths() {
  const std::filesystem::path resources = "/Library/Printers/PPDs/Contents/Resources";
  CupsPaths paths;
  paths.platform = "macos";
  paths.ppd_dir = cups_ppd_dir();
  paths.receipt_ppd_80 = resources / "XP-80.ppd";
  paths.receipt_ppd_58 = resources / "XP-58.ppd";
  paths.driver_locations = {{"/Library/Printers/Xprinter", false},
                            {"/Library/Printers/xprinter", false},
                            {"/Library/Printers/POS", false},
                            {"/Library/Printers/net.xprinter.drv", false},
                            {resources, true},
                            {"/opt/xprinter", false}};
  paths.dev_dir = "/dev";
  paths.opener = "open";
  paths.system_printer_settings = {{"open", {"x-apple.systempreferences:com.apple.Print-Settings.extension"}},
                                   {"open", {"x-apple.systempreferences:com.apple.preference.printfax"}},
                                   {"open", {"/System/Library/PreferencePanes/PrintAndScan.prefPane"}},
                                   {"open", {"/System/Applications/System Settings.app"}}};
  return paths;
}

}  // namespace kuvari::printing::cups
