#pragma once
// One queue's device URI, asked of the scheduler over IPP in this process:
// the print path needs only this fact, and a tool run costs more than the
// whole request.
#include <optional>
#include <string>

namespace kuvari::printing::cups {

struct QueueDevice {
  std::optional<std::string> device_uri;
};

// nullopt when the scheduler cannot be reached or has no queue of exactly
// this name (CUPS matches names without regard to case; the print does not).
std::optional<QueueDevice> lookup_queue_device(const std::string& name);

}  // namespace kuvari::printing::cups
