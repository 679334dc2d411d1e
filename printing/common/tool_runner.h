#pragma once
// Runs an external tool by name (PATH lookup), without a shell, capturing its
// output. Arguments are passed as they are: nothing is interpreted.
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace kuvari::printing {

struct ToolOutput {
  int exit_code = -1;  // -1 when ended by a signal
  std::string out;     // standard output, decoded leniently as UTF-8
  std::string err;     // standard error, decoded leniently as UTF-8
  bool success() const { return exit_code == 0; }
};

// How long one tool may run before it is killed. The default sits far above
// the slowest queue tool on a loaded machine; tests lower it.
inline constexpr std::chrono::milliseconds kDefaultToolTimeLimit{60'000};
void set_tool_time_limit(std::chrono::milliseconds limit);
std::chrono::milliseconds tool_time_limit();

// Errors: the operating system's text when the tool cannot be started or
// waited for; tool_timed_out_message when it outlives the limit (it is killed).
// Output still held open by the tool's own children after it exits is not
// waited for.
Result<ToolOutput> run_tool(const std::string& program, const std::vector<std::string>& args);
// The same with its own limit instead of tool_time_limit().
Result<ToolOutput> run_tool(const std::string& program, const std::vector<std::string>& args,
                            std::chrono::milliseconds limit);
std::string tool_timed_out_message(std::string_view program, std::chrono::milliseconds limit);

// Launchers (xdg-open, open) may stay in the foreground of what they start.
// The launcher runs in its own session with no input or output; its exit
// status when it ends within `wait`, nullopt when it is still running then
// (it is reaped in the background). Error: the operating system's text.
Result<std::optional<int>> run_launcher(const std::string& program, const std::vector<std::string>& args,
                                        std::chrono::milliseconds wait = std::chrono::seconds(5));

// Starts a launcher and does not wait for it. Error: the operating system's text.
Result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args);

// A launcher left running is reaped by a thread of its own, started before the
// launcher: when none can be started (std::system_error), the launcher is not
// started either and the call fails. Tests replace the starter; empty restores
// a detached std::thread.
using ReaperStarter = std::function<void(std::function<void()>)>;
void set_reaper_starter(ReaperStarter start);

}  // namespace kuvari::printing
