/*
 * Fills the transport's path record for macOS. Queue PPDs come from the CUPS server root. Both
 * receipt PPDs sit in the system PPD resources folder. The listed folders show whether the maker's
 * driver is installed.
 */
#include "printing/common/platform.h"
#include "printing/cups/cups_paths.h"

namespace kuvari::printing::cups {

CupsPaths default_cups_paths() {
  const std::filesystem::path resources = "/Library/Printers/PPDs/Contents/Resources";
  CupsPaths paths;
  paths.platform = printing::platform_name();
  paths.ppd_dir = cups_ppd_dir();
  paths.receipt_ppd_80 = resources / "XP-80.ppd";
  paths.receipt_ppd_58 = resources / "XP-58.ppd";
  // Only the shared resources folder must also list a receipt-printer entry before it counts; the
  // other folders count as soon as they exist.
  paths.driver_locations = {{"/Library/Printers/Xprinter", false},
                            {"/Library/Printers/xprinter", false},
                            {"/Library/Printers/POS", false},
                            {"/Library/Printers/net.xprinter.drv", false},
                            {resources, true},
                            {"/opt/xprinter", false}};
  paths.dev_dir = "/dev";
  paths.opener = printing::system_opener();
  // Every entry runs the opener with a different settings target, newest first; the last one is
  // the fallback whose exit status is not checked.
  paths.system_printer_settings = {{paths.opener, {"x-apple.systempreferences:com.apple.Print-Settings.extension"}},
                                   {paths.opener, {"x-apple.systempreferences:com.apple.preference.printfax"}},
                                   {paths.opener, {"/System/Library/PreferencePanes/PrintAndScan.prefPane"}},
                                   {paths.opener, {"/System/Applications/System Settings.app"}}};
  return paths;
}

}  // namespace kuvari::printing::cups
