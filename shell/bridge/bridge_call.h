#pragma once
// The page's call as the bridge receives it: the JSON text
// {"cmd": "<command>", "args": {...}}. Checked before anything recurses on it:
// a document nested too deep or too long is refused whole.
#include <cstddef>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kuvari::shell {

// Covers a ticket's bytes (a number array) many times over.
inline constexpr std::size_t kMaxCallBytes = std::size_t{16} << 20;

inline constexpr const char* kInvalidCall = "Chamada inválida.";

struct BridgeCall {
  std::string command;
  Json args;  // always an object; a missing or null "args" is {}
};

// Error: kInvalidCall.
Result<BridgeCall> parse_bridge_call(std::string_view text);

}  // namespace kuvari::shell
