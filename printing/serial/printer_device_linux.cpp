#include <fmt/format.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "printing/common/text.h"
#include "printing/serial/port_classification.h"
#include "printing/serial/printer_device.h"

namespace kuvari::printing::serial {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDeviceFolder = "/dev";  // where the port list looks for cu.* names
constexpr unsigned kParallelPrinterMajor = 6;
constexpr unsigned kUsbPrinterMajor = 180;  // usbmisc: /dev/usb/lp*
constexpr unsigned kPtySlaveFirstMajor = 136;
constexpr unsigned kPtySlaveLastMajor = 143;

bool test_allowance_set() {
  const char* value = std::getenv(kPseudoTerminalTestAllowance);
  return value != nullptr && std::string_view(value) == "1";
}

// A pseudo-terminal is a printer only behind a link the port list offers: socat or ser2net bridging a
// network printer to /dev/cu.usbserial-… is a real set-up, while a bare /dev/pts/N may be anyone's terminal.
bool is_listed_port_link(const std::string& path) {
  const fs::path link(path);
  std::error_code error;
  if (!fs::is_symlink(link, error) || link.parent_path() != kDeviceFolder) return false;
  const std::string name = link.filename().string();
  return name.starts_with("cu.") && is_serial_candidate_name(printing::to_lower(name.substr(3)));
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
  if (major_number >= kPtySlaveFirstMajor && major_number <= kPtySlaveLastMajor)
    return is_listed_port_link(path) || test_allowance_set();
  return is_hardware_terminal(major_number, minor_number);
}

}  // namespace kuvari::printing::serial
