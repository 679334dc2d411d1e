#pragma once
// Builds the ranked list of serial ports that may be receipt printers.
#include <filesystem>
#include <vector>

#include "printing/serial/port_classification.h"
#include "printing/serial/port_enumerator.h"

namespace kuvari::printing::serial {

// File-system roots of this transport; tests point them at a temporary tree.
struct SerialPaths {
  std::filesystem::path dev_root = "/dev";
};

// Line-printer device files, then callout devices in the device folder, then
// the operating system's enumeration; deduplicated by path and ranked.
// Error: the enumeration's failure description.
Result<std::vector<SerialPort>> list_ports(const SerialPaths& paths, const PortEnumerator& enumerator);

}  // namespace kuvari::printing::serial
