#pragma once
#include "printing/serial/port_enumerator.h"

namespace kuvari::printing::serial {

// Enumeration through libserialport (sysfs on Linux, IOKit on macOS).
class LibserialportEnumerator final : public PortEnumerator {
 public:
  Result<std::vector<EnumeratedPort>> list_ports() const override;
};

}  // namespace kuvari::printing::serial
