#pragma once
// Runs an external tool by name (PATH lookup), without a shell, capturing its
// output. Arguments are passed as they are: nothing is interpreted.
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace kuvari::common {

struct ToolOutput {
  int exit_code = -1;  // -1 when ended by a signal
  std::string out;     // standard output, decoded leniently as UTF-8
  std::string err;     // standard error, decoded leniently as UTF-8
  bool success() const { return exit_code == 0; }
};

// Error: the operating system's text when the tool cannot be started.
Result<ToolOutput> run_tool(const std::string& program, const std::vector<std::string>& args);

// Starts a tool and does not wait for it (the child is reaped in the
// background). Error: the operating system's text.
Result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args);

}  // namespace kuvari::common
