/*
 * Strips surrounding whitespace and keeps only the ASCII digits of a string, e.g. "(11)
 * 98765-4321" gives "11987654321".
 */
#include "local-platform/domain/text.h"

namespace kuvari::local_platform::domain {

std::string trim(const std::string& s) {
  auto b = s.find_first_not_of(" \t\r\n");
  // A string that is empty or all whitespace gives "".
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

std::string digits_of(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c >= '0' && c <= '9') out += c;
  return out;
}

}  // namespace kuvari::local_platform::domain
