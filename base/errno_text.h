#pragma once
// The operating system's text for an errno value ("No space left on device").
#include <string>
#include <system_error>

namespace kuvari {

inline std::string errno_text(int value) {
  return std::generic_category().message(value);
}

}  // namespace kuvari
