#include "printing/cups/bt_serial_fallback.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>

#include "printing/common/directory_listing.h"
#include "printing/common/serial_line.h"
#include "printing/common/text.h"

namespace kuvari::printing::cups {
namespace {

// Each open, write and drain may stall this long; a long ticket that keeps
// moving is not cut off.
constexpr std::chrono::milliseconds kStallLimit{3000};

Result<void> write_to(const std::filesystem::path& path, std::span<const std::uint8_t> bytes) {
  // The line's lock keeps us from interleaving with the serial transport.
  auto line = printing::SerialLine::open(path.string(), 9600);
  if (!line) return fail(line.error());
  if (auto written = line->write_all(bytes, kStallLimit); !written) return written;
  return line->drain(kStallLimit);
}

bool is_candidate(const std::string& name) {
  if (name.find("Incoming") != std::string::npos) return false;
  return (name.size() >= 6 && name.starts_with("cu.BT-")) || (name.size() >= 12 && name.starts_with("cu.Bluetooth"));
}

std::vector<std::filesystem::path> candidates_among(const std::filesystem::path& dev_dir,
                                                    const std::vector<std::string>& names) {
  std::vector<std::filesystem::path> paths;
  for (const auto& name : names) {
    // The entry's own name: a name changed for display would name another file.
    if (printing::utf8_lossy(name) == name && is_candidate(name)) paths.push_back(dev_dir / name);
  }
  std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
  return paths;
}

}  // namespace

std::vector<std::filesystem::path> bt_serial_candidates(const std::filesystem::path& dev_dir) {
  return candidates_among(dev_dir, printing::list_directory(dev_dir).value_or(std::vector<std::string>{}));
}

Result<void> try_bt_serial_fallback(const std::filesystem::path& dev_dir, std::span<const std::uint8_t> bytes) {
  const auto names = printing::list_directory(dev_dir);
  if (!names) return fail("sem /dev");
  const auto candidates = candidates_among(dev_dir, *names);
  if (candidates.empty()) return fail("nenhuma porta cu.BT-*");
  std::string last;
  for (const auto& path : candidates) {
    auto written = write_to(path, bytes);
    if (written) return {};
    last = fmt::format("{}: {}", path.string(), written.error());
  }
  return fail(last);
}

}  // namespace kuvari::printing::cups
