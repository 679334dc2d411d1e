#pragma once
// Keyword heuristics that tell printer-like serial ports apart, name them for
// the operator and rank them.
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kuvari::printing::serial {

// One candidate port offered on the printer settings screen.
struct SerialPort {
  std::string path;
  std::string name;
  std::string port_type;
  bool operator==(const SerialPort&) const = default;
};

Json to_json(const SerialPort& port);

inline constexpr std::string_view kPortTypeLinePrinter = "USB LP";
inline constexpr std::string_view kPortTypeDevScan = "USB serial (macOS)";

// Bluetooth serial ports belong to the Bluetooth transport.
bool is_bluetooth_serial_path(std::string_view path, std::string_view name);

// True when "a b", lower-cased, holds any printer keyword.
bool looks_like_printer(std::string_view a, std::string_view b);

// Whether a /dev entry name (already lower-cased, prefix removed) names a
// serial adapter or printer worth offering.
bool is_serial_candidate_name(std::string_view lowered);

// Appends unless a port with the same path is already listed.
void push_unique(std::vector<SerialPort>& ports, SerialPort port);

// Last path component when it is an ordinary, valid UTF-8 file name.
std::string path_base(std::string_view path, std::string_view hint);

std::string friendly_usb_name(std::string_view path, std::string_view hint);

// 0 (line printer) to 3 (anything else), lower first.
int port_rank(const SerialPort& port);

// Stable: by rank, then by lower-cased name, byte by byte.
void sort_ports(std::vector<SerialPort>& ports);

}  // namespace kuvari::printing::serial
