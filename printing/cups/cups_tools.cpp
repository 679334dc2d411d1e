/*
 * Sends every CUPS tool run through one ToolGate for the whole process, so all callers share the
 * per-tool run limit. run_cups_tool passes false and run_cups_listing passes true, the latter with
 * a shorter time limit. Both pass the busy text that is_cups_busy later recognises by its fixed
 * start.
 */
#include "printing/cups/cups_tools.h"

#include <fmt/format.h>

#include <algorithm>

#include "printing/common/text.h"
#include "printing/common/tool_gate.h"

namespace kuvari::printing::cups {
namespace {

// is_cups_busy relies on every busy message beginning with this text, so changing it changes both
// sides at once.
constexpr std::string_view kBusyStart = "CUPS não responde: ";

printing::ToolGate& gate() {
  // A function-local static is created on the first call, and C++ makes that creation happen once
  // even across threads.
  static printing::ToolGate shared(kRunsPerTool);
  return shared;
}

}  // namespace

std::string cups_busy_message(std::string_view program) {
  return fmt::format("{}{} ainda não terminou os pedidos anteriores. Tente de novo em instantes.", kBusyStart, program);
}

bool is_cups_busy(std::string_view error) {
  return error.starts_with(kBusyStart);
}

bool says_scheduler_unreachable(std::string_view tool_err) {
  // Matches lower-cased substrings of English and Portuguese tool messages.
  return printing::contains_any(printing::to_lower(tool_err),
                                {"bad file descriptor", "scheduler is not running", "unable to connect",
                                 "connection refused", "agendador não está", "não foi possível conectar"});
}

Result<printing::ToolOutput> run_cups_tool(const std::string& program, const std::vector<std::string>& args) {
  // The lambda captures by reference; the gate runs it within this call.
  return gate().pass(
      program, args, false, [&] { return printing::run_tool(program, args); }, cups_busy_message(program));
}

Result<printing::ToolOutput> run_cups_listing(const std::string& program, const std::vector<std::string>& args) {
  // Tests lower the general limit; a listing never waits longer than that either.
  const auto limit = std::min(printing::tool_time_limit(), kListingTimeLimit);
  return gate().pass(
      program, args, true, [&] { return printing::run_tool(program, args, limit); }, cups_busy_message(program));
}

}  // namespace kuvari::printing::cups
