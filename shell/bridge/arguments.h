#pragma once
// Argument extraction for an invocation: key lookup, decoding, bridge errors.
#include <cstdint>
#include <variant>
#include <vector>

#include "base/result.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::shell {

// What the page sent: a JSON object of named arguments or a raw byte payload.
using InvokePayload = std::variant<Json, std::vector<std::uint8_t>>;

// Decodes every argument of `spec` in table order; the first failure wins.
Result<CommandArgs> extract_arguments(const CommandSpec& spec, const InvokePayload& payload);

}  // namespace kuvari::shell
