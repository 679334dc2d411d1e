#pragma once
// The operating system's list of serial devices, behind one interface so the
// discovery can be exercised with a scripted list.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace kuvari::printing::serial {

enum class PortTransport { usb, pci, bluetooth, unknown };

struct EnumeratedPort {
  std::string path;
  PortTransport transport = PortTransport::unknown;
  // USB only; each string is absent when the device does not report it.
  int vendor_id = 0;
  int product_id = 0;
  std::optional<std::string> serial_number;
  std::optional<std::string> manufacturer;
  std::optional<std::string> product;
};

class PortEnumerator {
 public:
  virtual ~PortEnumerator() = default;
  // Error: the library's description of the failure.
  virtual Result<std::vector<EnumeratedPort>> list_ports() const = 0;
};

}  // namespace kuvari::printing::serial
