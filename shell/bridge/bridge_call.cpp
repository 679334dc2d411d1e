#include "shell/bridge/bridge_call.h"

#include <utility>

#include "base/json_depth.h"

namespace kuvari::shell {

Result<BridgeCall> parse_bridge_call(std::string_view text) {
  if (text.size() > kMaxCallBytes || json_too_deep(text)) return fail(kInvalidCall);
  Json call = Json::parse(text, nullptr, false);
  if (!call.is_object()) return fail(kInvalidCall);
  auto command = call.find("cmd");
  if (command == call.end() || !command->is_string()) return fail(kInvalidCall);
  BridgeCall parsed{command->get<std::string>(), Json::object()};
  if (auto args = call.find("args"); args != call.end() && !args->is_null()) {
    // A list or a bare value where the fields should be would read as "no value" for every field.
    if (!args->is_object()) return fail(kInvalidCall);
    parsed.args = std::move(*args);
  }
  return parsed;
}

}  // namespace kuvari::shell
