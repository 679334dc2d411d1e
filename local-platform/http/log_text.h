#pragma once
// One log entry is one line: control characters from a request (a "%0a" in a path, say) are
// written as \xNN so that nobody can forge a line of the log.
#include <fmt/format.h>

#include <string>
#include <string_view>

namespace kuvari::local_platform {

inline std::string log_text(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (unsigned char c : text) {
    if (c < 0x20 || c == 0x7f)
      out += fmt::format("\\x{:02x}", c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

}  // namespace kuvari::local_platform
