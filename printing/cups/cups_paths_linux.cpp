#include "printing/common/platform.h"
#include "printing/cups/cups_paths.h"

namespace kuvari::printing::cups {

// The maker's Linux driver installs its PPDs under the CUPS model folder
// (/usr/share/cups/model/xprinter) and its raster filters beside the other
// CUPS filters; /usr/share/ppd is the distribution-wide PPD folder, which
// only counts when it holds a receipt-printer PPD.
CupsPaths default_cups_paths() {
  const std::filesystem::path model = "/usr/share/cups/model/xprinter";
  CupsPaths paths;
  paths.platform = printing::platform_name();
  paths.ppd_dir = cups_ppd_dir();
  paths.receipt_ppd_80 = model / "XP-80.ppd";
  paths.receipt_ppd_58 = model / "XP-58.ppd";
  paths.driver_locations = {{model, false},
                            {"/usr/share/cups/model/Xprinter", false},
                            {"/usr/lib/cups/filter/rastertosnailep-pos", false},
                            {"/usr/share/ppd/xprinter", false},
                            {"/usr/share/ppd", true},
                            {"/opt/xprinter", false}};
  paths.dev_dir = "/dev";
  paths.opener = printing::system_opener();
  // No desktop-neutral way to open printer settings exists: the first of
  // these that is installed opens, else the local CUPS web interface.
  paths.system_printer_settings = {{"system-config-printer", {}},
                                   {"gnome-control-center", {"printers"}},
                                   {"systemsettings", {"kcm_printer_manager"}},
                                   {paths.opener, {"http://localhost:631/"}}};
  return paths;
}

}  // namespace kuvari::printing::cups
