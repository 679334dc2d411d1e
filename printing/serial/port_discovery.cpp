/*
 * Collects the ports that may be printers in three passes into one vector, then has sort_ports
 * rank it. The first pass adds the fixed USB line-printer files under dev_root. The second scans
 * the device folder for "cu." entries. The third takes what the injected PortEnumerator reports.
 * The last two add through push_unique, so a path an earlier pass found keeps its first entry. A
 * missing folder or file only means fewer ports; the only error is an enumeration failure, and it
 * discards everything found so far.
 */
#include "printing/serial/port_discovery.h"

#include <dirent.h>
#include <fmt/format.h>
#include <sys/stat.h>

#include <memory>

#include "printing/common/text.h"

namespace kuvari::printing::serial {
namespace {

// stat follows symlinks, so a dangling link such as a vanished modem fails here and is left out;
// the file type is not checked.
bool has_metadata(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::string join(const std::filesystem::path& root, std::string_view name) {
  return (root / name).string();
}

// Only lp0 to lp3 are tried. They are pushed without push_unique because they go first into an
// empty vector and their four paths differ.
void add_line_printers(const SerialPaths& paths, std::vector<SerialPort>& ports) {
  for (const char* name : {"usb/lp0", "usb/lp1", "usb/lp2", "usb/lp3"}) {
    std::string path = join(paths.dev_root, name);
    if (!has_metadata(path)) continue;
    ports.push_back({path, fmt::format("Impressora USB ({})", path), std::string(kPortTypeLinePrinter)});
  }
}

// Takes an already lowered name: "cu.usbserial-1410" becomes "usbserial-1410", so the candidate
// check sees the name without its device prefix.
std::string strip_device_prefix(std::string lowered) {
  if (lowered.starts_with("cu.")) return lowered.substr(3);
  if (lowered.starts_with("tty.")) return lowered.substr(4);
  return lowered;
}

// Lets the unique_ptr call closedir on every way out of the scan.
struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};

void add_callout_devices(const SerialPaths& paths, std::vector<SerialPort>& ports) {
  // If opendir fails, the folder pass adds nothing and discovery goes on.
  std::unique_ptr<DIR, DirCloser> dir(::opendir(paths.dev_root.c_str()));
  if (!dir) return;
  std::vector<SerialPort> found;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::string name = entry->d_name;
    // The prefix test is case-sensitive, so "CU." names and the "tty." twins are skipped. A name
    // that utf8_lossy would change is not valid UTF-8 and is skipped too.
    if (!name.starts_with("cu.") || printing::utf8_lossy(name) != name) continue;
    std::string path = join(paths.dev_root, name);
    if (is_bluetooth_serial_path(path, name)) continue;
    if (!is_serial_candidate_name(strip_device_prefix(printing::to_lower(name)))) continue;
    if (!has_metadata(path)) continue;
    std::string friendly = friendly_usb_name(path, name);
    found.push_back({std::move(path), std::move(friendly), std::string(kPortTypeDevScan)});
  }
  // Merged only after the scan, through push_unique, so a path already listed keeps its entry.
  for (auto& port : found) push_unique(ports, std::move(port));
}

struct Labelled {
  std::string label;
  std::string hint;
};

// For USB, the label is "USB · manufacturer product", without the manufacturer when it is absent
// or empty; a missing product reads "USB". The hint prefers the product, then the manufacturer,
// then the path. Example: manufacturer "Acme" with empty product gives label "USB · Acme " and
// hint "".
Labelled label_of(const EnumeratedPort& port) {
  switch (port.transport) {
    case PortTransport::usb: {
      const std::string product = port.product.value_or("USB");
      std::string label = port.manufacturer && !port.manufacturer->empty()
                              ? fmt::format("USB · {} {}", *port.manufacturer, product)
                              : fmt::format("USB · {}", product);
      std::string hint = port.product ? *port.product : port.manufacturer ? *port.manufacturer : port.path;
      return {std::move(label), std::move(hint)};
    }
    case PortTransport::pci:
      return {"PCI", port.path};
    default:
      return {"Serial", port.path};
  }
}

// Example: "/dev/tty.usbserial-1410" is a twin, while "/dev/ttyS0" is not, because no dot follows
// "tty".
bool is_terminal_twin(std::string_view path) {
  const auto slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return base.starts_with("tty.");
}

std::optional<std::string> lossy(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return printing::utf8_lossy(*text);
}

// Device strings arrive as the device reports them (libserialport may cut a
// long product name inside a character); a path is used as it is, or not at all.
std::optional<EnumeratedPort> valid_text(EnumeratedPort port) {
  // Device strings are repaired, but a path that is not valid UTF-8 drops the whole port.
  if (printing::utf8_lossy(port.path) != port.path) return std::nullopt;
  port.serial_number = lossy(port.serial_number);
  port.manufacturer = lossy(port.manufacturer);
  port.product = lossy(port.product);
  return port;
}

Result<void> add_enumerated(const PortEnumerator& enumerator, std::vector<SerialPort>& ports) {
  // A failed enumeration returns at once, and list_ports then drops the ports from the first two
  // passes.
  auto listed = enumerator.list_ports();
  if (!listed) return fail(listed.error());
  for (auto& raw : *listed) {
    auto valid = valid_text(std::move(raw));
    if (!valid) continue;
    const EnumeratedPort& port = *valid;
    if (port.transport == PortTransport::bluetooth) continue;
    auto [label, hint] = label_of(port);
    // The Bluetooth check also looks at the path and hint, so a port with unknown transport can
    // still be dropped. Ports whose file no longer exists, and "tty." twins, are skipped as well.
    if (is_bluetooth_serial_path(port.path, hint) || !has_metadata(port.path) || is_terminal_twin(port.path)) continue;
    push_unique(ports, {port.path, friendly_usb_name(port.path, hint), std::move(label)});
  }
  return {};
}

}  // namespace

Result<std::vector<SerialPort>> list_ports(const SerialPaths& paths, const PortEnumerator& enumerator) {
  std::vector<SerialPort> ports;
  add_line_printers(paths, ports);
  add_callout_devices(paths, ports);
  if (auto added = add_enumerated(enumerator, ports); !added) return fail(added.error());
  sort_ports(ports);
  return ports;
}

}  // namespace kuvari::printing::serial
