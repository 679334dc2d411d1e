/*
 * Decides what the log gets from each command outcome reported by the dispatcher. The log's own
 * commands are skipped, and every print is written with its destination, byte count, printer
 * status and outcome. Other commands are written only on a change: a first failure or a new
 * message is a warning, a repeat of the same message is only counted, and a later success is
 * written once as an info line with the failure total. failing_ keeps that per-command state under
 * mutex_, and the sink is always called after the lock is released.
 */
#include "shell/log/command_log.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>
#include <vector>

namespace kuvari::shell::log {
namespace {

constexpr std::array<std::string_view, 3> kPrintCommands{"bt_print_raw", "cups_print_raw", "usb_print_raw"};
// The log's own commands say nothing about themselves.
constexpr std::array<std::string_view, 2> kUnlogged{"app_log", "app_diagnostics"};

template <std::size_t N>
bool among(const std::array<std::string_view, N>& names, std::string_view name) {
  for (auto candidate : names)
    if (candidate == name) return true;
  return false;
}

}  // namespace

void CommandLog::record(std::string_view command, const printing::CommandArgs& args, const Result<Json>& result,
                        const printing::PrintTrace& trace) {
  if (among(kUnlogged, command)) return;
  // Prints are written on every call, success or failure, and never enter failing_.
  if (among(kPrintCommands, command)) return record_print(command, args, result, trace);

  std::unique_lock lock(mutex_);
  auto it = failing_.find(command);
  if (result) {
    // A success with no failure on record writes nothing.
    if (it == failing_.end()) return;
    const auto total = it->second.total;
    failing_.erase(it);
    // The entry is erased and the lock released before the sink is called, so the sink never runs
    // while mutex_ is held.
    lock.unlock();
    sink_(Level::info, "command", fmt::format("{} answers again (after {} failed calls)", command, total));
    return;
  }
  // The same message as the last one written is only counted.
  if (it != failing_.end() && it->second.message == result.error()) {
    ++it->second.repeats;
    ++it->second.total;
    return;
  }
  std::string message = fmt::format("{} failed: {}", command, result.error());
  // Example: "A" is written with repeats 0 and total 1, and two more "A" make repeats 2 and total
  // 3. Then "B" writes "... failed: B (the earlier failure came 2 more times)" and stores total 4
  // with repeats 0. A success after that writes "answers again (after 4 failed calls)".
  if (it != failing_.end() && it->second.repeats > 0)
    message += fmt::format(" (the earlier failure came {} more times)", it->second.repeats);
  const std::size_t total = it == failing_.end() ? 1 : it->second.total + 1;
  failing_.insert_or_assign(std::string(command), Failing{result.error(), 0, total});
  lock.unlock();
  sink_(Level::warn, "command", message);
}

void CommandLog::record_print(std::string_view command, const printing::CommandArgs& args, const Result<Json>& result,
                              const printing::PrintTrace& trace) {
  // A print without a "bytes" argument is logged as 0 bytes.
  const auto bytes = args.get_opt<std::vector<std::uint8_t>>("bytes");
  const std::string destination = trace.destination.empty() ? "no printer" : trace.destination;
  const std::string status = trace.printer_status.empty() ? "not asked" : trace.printer_status;
  const std::string outcome = result ? "printed" : "failed: " + result.error();
  sink_(result ? Level::info : Level::warn, "print",
        fmt::format("{} to {}: {} bytes, printer {}, {}", command, destination, bytes ? bytes->size() : 0, status,
                    outcome));
}

}  // namespace kuvari::shell::log
