/*
 * Stands in for the operating system's port list in tests: list_ports returns whatever result was
 * given last, at construction or through set, whether a port list or an error.
 */
#pragma once
// A scripted operating-system port list.
#include "printing/serial/port_enumerator.h"

namespace kuvari::printing::serial::testing_support {

class FakePortEnumerator final : public PortEnumerator {
 public:
  FakePortEnumerator() = default;
  explicit FakePortEnumerator(Result<std::vector<EnumeratedPort>> ports) : ports_(std::move(ports)) {}
  Result<std::vector<EnumeratedPort>> list_ports() const override { return ports_; }
  void set(Result<std::vector<EnumeratedPort>> ports) { ports_ = std::move(ports); }

 private:
  Result<std::vector<EnumeratedPort>> ports_;
};

}  // namespace kuvari::printing::serial::testing_support
