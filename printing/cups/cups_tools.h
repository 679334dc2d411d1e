#pragma once
// The CUPS command-line tools, through one gate for the whole process: a
// scheduler that stopped answering holds at most kRunsPerTool runs of each
// tool, and a call beyond them is refused at once instead of waiting behind
// them. Listings (lpstat, lpinfo) join an identical one in flight and give up
// after kListingTimeLimit.
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "printing/common/tool_runner.h"

namespace kuvari::printing::cups {

inline constexpr std::size_t kRunsPerTool = 2;
inline constexpr std::chrono::milliseconds kListingTimeLimit{10'000};

// A tool that changes something (lp, lpadmin, cancel, cupsenable…): never joined.
Result<printing::ToolOutput> run_cups_tool(const std::string& program, const std::vector<std::string>& args);

// A tool that only reads.
Result<printing::ToolOutput> run_cups_listing(const std::string& program, const std::vector<std::string>& args);

// The refusal when every run of `program` is still in flight; shown as it is.
std::string cups_busy_message(std::string_view program);
bool is_cups_busy(std::string_view error);

// Whether a tool's error output says the scheduler could not be reached
// (lpinfo says only "Bad file descriptor"), and what to show instead.
bool says_scheduler_unreachable(std::string_view tool_err);
inline constexpr std::string_view kSchedulerUnreachable =
    "o serviço de impressão (CUPS) não está respondendo. Verifique se ele está ativo e tente de novo.";

}  // namespace kuvari::printing::cups
