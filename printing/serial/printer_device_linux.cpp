#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "printing/serial/printer_device.h"

namespace kuvari::printing::serial {
namespace {

namespace fs = std::filesystem;

constexpr unsigned kParallelPrinterMajor = 6;
constexpr unsigned kUsbPrinterMajor = 180;  // usbmisc: /dev/usb/lp*
constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;

bool test_allowance_set() {
  const char* value = std::getenv(kPseudoTerminalTestAllowance);
  return value != nullptr && std::string_view(value) == "1";
}

// Serial ports sit on hardware (a UART, a USB adapter); consoles, virtual
// terminals and pseudo-terminals are virtual and have no parent device.
bool is_hardware_terminal(unsigned major_number, unsigned minor_number) {
  const fs::path node = fs::path("/sys/dev/char") / fmt::format("{}:{}", major_number, minor_number);
  std::error_code error;
  if (!fs::exists(node / "device", error)) return false;
  return fs::canonical(node / "subsystem", error).filename() == "tty";
}

}  // namespace

bool is_printer_device(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
  const unsigned major_number = major(info.st_rdev);
  const unsigned minor_number = minor(info.st_rdev);
  if (major_number == kParallelPrinterMajor || major_number == kUsbPrinterMajor) return true;
  if (major_number >= kPtySlaveFirstMajor && major_number <= kPtySlaveLastMajor) return test_allowance_set();
  return is_hardware_terminal(major_number, minor_number);
}

}  // namespace kuvari::printing::serial
