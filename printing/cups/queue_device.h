#pragma once
// One queue as the print path needs it, asked of the scheduler over IPP in
// this process: its device URI and whether it can print now.
#include <optional>
#include <string>
#include <vector>

#include "printing/cups/scheduler_ipp.h"

namespace kuvari::printing::cups {

struct QueueDevice {
  std::optional<std::string> device_uri;
  bool accepting = true;
  bool stopped = false;
  std::vector<std::string> state_reasons;  // "none" left out
  std::string state_message;
};

// nullopt when the scheduler cannot be reached or has no queue of exactly
// this name (CUPS matches names without regard to case; the print does not).
std::optional<QueueDevice> lookup_queue_device(const std::string& name);

// The same over an open connection; NoAnswer when the scheduler did not answer.
ipp::Asked<std::optional<QueueDevice>> lookup_queue_device(const ipp::Scheduler& scheduler, const std::string& name);

}  // namespace kuvari::printing::cups
