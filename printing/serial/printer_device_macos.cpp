#include <sys/stat.h>

#include <cstdlib>
#include <string_view>

#include "printing/serial/printer_device.h"

namespace kuvari::printing::serial {
namespace {

bool test_allowance_set() {
  const char* value = std::getenv(kPseudoTerminalTestAllowance);
  return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

// Serial drivers publish /dev/cu.* and /dev/tty.* nodes; pseudo-terminals
// are /dev/ttys*, the console /dev/console.
bool is_printer_device(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
  if (name.starts_with("cu.") || name.starts_with("tty.") || name.starts_with("lp")) return true;
  return name.starts_with("ttys") && test_allowance_set();
}

}  // namespace kuvari::printing::serial
