#pragma once
// Nesting depth of JSON text, counted without parsing: deep documents are refused before anything recurses on them.
#include <cstddef>
#include <string_view>

namespace kuvari {

inline constexpr int kMaxJsonDepth = 32;

// True when arrays and objects nest deeper than max_depth (brackets inside strings do not count).
inline bool json_too_deep(std::string_view text, int max_depth = kMaxJsonDepth) {
  int depth = 0;
  bool in_string = false, escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"')
      in_string = true;
    else if (c == '[' || c == '{') {
      if (++depth > max_depth) return true;
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return false;
}

}  // namespace kuvari
