// The page's calls to the desktop app: the call text is refused or read into a command and an object of
// arguments without recursing past the depth limit, and the arguments of a known command decode into
// its typed fields or a ready message, never an escaped exception.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/json_depth.h"
#include "shell/app/command_catalogue.h"
#include "shell/bridge/arguments.h"
#include "shell/bridge/bridge_call.h"

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto call = kuvari::shell::parse_bridge_call(text);
  if (!call) {
    check(call.error() == kuvari::shell::kInvalidCall);
    return 0;
  }
  check(call->args.is_object() && !kuvari::json_too_deep(call->args.dump()));
  if (const auto* spec = kuvari::shell::find_command(call->command)) {
    try {
      auto args = kuvari::shell::extract_arguments(*spec, call->args);
      check(args.has_value() || !args.error().empty());
    } catch (...) {
      check(false);
    }
  }
  return 0;
}
