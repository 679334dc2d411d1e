#pragma once
// Small text rules shared by the request readers and the stores.
#include <string>

namespace kuvari::local_platform::domain {

// Without leading and trailing spaces, tabs and line breaks.
std::string trim(const std::string& s);
std::string digits_of(const std::string& s);

}  // namespace kuvari::local_platform::domain
