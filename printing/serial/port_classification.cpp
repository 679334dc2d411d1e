/*
 * Keyword and path heuristics for the printer settings screen: they spot Bluetooth serial ports,
 * pick out printer-like or adapter-like device names, give ports a readable label and order the
 * list. Matching is by substring on lower-cased text through contains_any, so a keyword counts
 * anywhere inside a name. Duplicates are rejected by exact path, and labels come from the path's
 * last component or the caller's hint. Sorting puts line printers first.
 */
#include "printing/serial/port_classification.h"

#include <fmt/format.h>

#include <algorithm>

#include "printing/common/text.h"

namespace kuvari::printing::serial {
namespace {

// A name counts as valid UTF-8 when lossy decoding leaves it unchanged, since any replaced byte
// makes the result differ.
bool is_valid_utf8(std::string_view text) {
  return printing::utf8_lossy(text) == text;
}

}  // namespace

Json to_json(const SerialPort& port) {
  return Json{{"path", port.path}, {"name", port.name}, {"portType", port.port_type}};
}

// Path markers catch the macOS cu. and tty. Bluetooth devices. The name must equal "bluetooth
// serial" exactly, so "Bluetooth Serial 2" does not count.
bool is_bluetooth_serial_path(std::string_view path, std::string_view name) {
  const std::string p = printing::to_lower(path);
  const std::string n = printing::to_lower(name);
  if (printing::contains_any(p, {"/cu.bt-", "/tty.bt-", "cu.bluetooth", "tty.bluetooth", "bluetooth-incoming",
                                 "incoming-port", "bthmodem"})) {
    return true;
  }
  return printing::contains_any(n, {"bluetooth-incoming", "incoming-port"}) || n == "bluetooth serial";
}

bool looks_like_printer(std::string_view a, std::string_view b) {
  // The joining space keeps a keyword from forming across the two texts: "l" and "p" give "l p",
  // not "lp". Short keywords such as "lp" or "pos" still match inside longer words.
  const std::string text = printing::to_lower(fmt::format("{} {}", a, b));
  return printing::contains_any(
      text, {"printer",  "pos",    "thermal", "usb",      "lp",       "ttyusb", "cu.usb", "usbserial",
             "usbmodem", "wchusb", "silabs",  "slab_usb", "ch340",    "ch34",   "cp210",  "ftdi",
             "ft232",    "pl2303", "epson",   "xprinter", "gprinter", "rpp",    "mtp"});
}

// Expects text already lower-cased, because nothing here lowers it.
bool is_serial_candidate_name(std::string_view lowered) {
  return printing::contains_any(lowered, {"usbserial", "usbmodem", "usb-serial", "usbprinter", "wchusb", "wchusbserial",
                                          "slab_usb", "silabs"}) ||
         printing::contains_any(
             lowered, {"ch34", "cp210", "ft232", "ft231", "ft230", "pl2303", "printer", "pos58", "pos80", "thermal",
                       "xprinter", "gprinter", "rpp", "mtp-", "innerprinter", "escpos"});
}

void push_unique(std::vector<SerialPort>& ports, SerialPort port) {
  // The comparison is exact and case-sensitive, so "/dev/cu.a" and "/dev/cu.A" are both kept, and
  // the first entry for a path wins.
  const bool listed = std::ranges::any_of(ports, [&](const SerialPort& p) { return p.path == port.path; });
  if (!listed) ports.push_back(std::move(port));
}

std::string path_base(std::string_view path, std::string_view hint) {
  // Trailing separators and "." components do not name anything.
  while (path.ends_with('/') || path == "." || path.ends_with("/.")) path.remove_suffix(1);
  const auto slash = path.rfind('/');
  const std::string_view base = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // An empty base, ".." or a non-UTF-8 base falls back to the hint, which is returned as is, even
  // when empty.
  if (base.empty() || base == ".." || !is_valid_utf8(base)) return std::string(hint);
  return std::string(base);
}

std::string friendly_usb_name(std::string_view path, std::string_view hint) {
  const std::string base = path_base(path, hint);
  const std::string lower = printing::to_lower(base);
  if (printing::contains_any(lower, {"usbserial", "wchusb", "ch34"}))
    return fmt::format("Adaptador USB-serial ({})", base);
  if (printing::contains_any(lower, {"usbmodem"})) return fmt::format("USB modem/serial ({})", base);
  if (printing::contains_any(lower, {"slab", "silabs", "cp210"})) return fmt::format("USB UART SiLabs ({})", base);
  // "ft" alone is too common, so FTDI also needs "usb" or "serial". "cu.ft-other" falls through to
  // the later rules.
  if (printing::contains_any(lower, {"ft"}) && printing::contains_any(lower, {"usb", "serial"})) {
    return fmt::format("USB UART FTDI ({})", base);
  }
  // Checks the hint and the full path, not only the base, so a hint such as "POS-80" earns the
  // printer label.
  if (looks_like_printer(hint, path)) return fmt::format("Impressora USB ({})", base);
  // A hint that merely repeats the path or the base adds nothing, so the generic label is used
  // instead.
  if (!hint.empty() && hint != path && hint != base) return std::string(hint);
  return fmt::format("USB serial ({})", base);
}

int port_rank(const SerialPort& port) {
  if (port.port_type == kPortTypeLinePrinter) return 0;
  // Any type containing "macOS", such as kPortTypeDevScan, ranks together with printer-like names.
  if (port.port_type.find("macOS") != std::string::npos || looks_like_printer(port.name, port.path)) return 1;
  if (port.port_type.starts_with("USB")) return 2;
  return 3;
}

void sort_ports(std::vector<SerialPort>& ports) {
  struct Keyed {
    int rank;
    std::string name;
    SerialPort port;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(ports.size());
  // Rank and lower-cased name are computed once per port before sorting. Each port is moved out,
  // so the entries of ports are left moved-from until the vector is refilled below.
  for (auto& port : ports) keyed.push_back({port_rank(port), printing::to_lower(port.name), std::move(port)});
  // The stable sort keeps insertion order for entries with the same rank and the same lower-cased
  // name.
  std::ranges::stable_sort(keyed, [](const Keyed& a, const Keyed& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return a.name < b.name;
  });
  ports.clear();
  for (auto& k : keyed) ports.push_back(std::move(k.port));
}

}  // namespace kuvari::printing::serial
