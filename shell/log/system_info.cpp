/*
 * Builds the OS text for diagnostics from uname's system name, release and machine. When
 * /etc/os-release has a PRETTY_NAME, that name goes first, joined by "; ".
 */
#include "shell/log/system_info.h"

#include <fmt/format.h>
#include <sys/utsname.h>

#include "printing/common/file_io.h"
#include "printing/common/text.h"

namespace kuvari::shell::log {
namespace {

// PRETTY_NAME of os-release, where there is one (not on macOS).
std::string distribution() {
  // The read is capped at 64 KiB; a missing file gives no name, and the kernel text stands alone.
  auto text = printing::read_text_file("/etc/os-release", 64 * 1024);
  if (!text) return {};
  constexpr std::string_view kKey = "PRETTY_NAME=";
  std::size_t at = 0;
  while (at < text->size()) {
    auto end = text->find('\n', at);
    if (end == std::string::npos) end = text->size();
    std::string_view line(text->data() + at, end - at);
    if (line.starts_with(kKey)) {
      line.remove_prefix(kKey.size());
      // Matching single or double quotes are stripped; unmatched quotes stay.
      if (line.size() >= 2 && (line.front() == '"' || line.front() == '\'') && line.back() == line.front())
        line = line.substr(1, line.size() - 2);
      return printing::utf8_lossy(line);
    }
    at = end + 1;
  }
  return {};
}

}  // namespace

std::string os_description() {
  struct utsname names {};
  // If uname fails, a fixed text stands in for the kernel details.
  std::string kernel = ::uname(&names) == 0 ? fmt::format("{} {} {}", names.sysname, names.release, names.machine)
                                            : std::string("sistema desconhecido");
  auto name = distribution();
  return name.empty() ? kernel : fmt::format("{}; {}", name, kernel);
}

}  // namespace kuvari::shell::log
