/*
 * Finds the CUPS server's queue PPD folder; an empty CUPS_SERVERROOT counts as unset, so the
 * result is /etc/cups/ppd.
 */
#include "printing/cups/cups_paths.h"

#include <cstdlib>

namespace kuvari::printing::cups {

std::filesystem::path cups_ppd_dir() {
  const char* root = std::getenv("CUPS_SERVERROOT");
  std::filesystem::path server_root = (root != nullptr && *root != '\0') ? root : "/etc/cups";
  return server_root / "ppd";
}

}  // namespace kuvari::printing::cups
