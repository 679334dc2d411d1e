#pragma once
// The operating system, as a support chat needs it: "Debian GNU/Linux 12 (bookworm); Linux 6.1.0 x86_64".
#include <string>

namespace kuvari::shell::log {

std::string os_description();

}  // namespace kuvari::shell::log
