#pragma once
// The log on disk: one file and its predecessor ("kuvari-adm.log", "kuvari-adm.log.1"), each at
// most `max_bytes`, so the log never holds more than twice that. Not thread-safe: AppLog serialises.
#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "base/unique_fd.h"

namespace kuvari::shell::log {

inline constexpr std::string_view kLogFileName = "kuvari-adm.log";
inline constexpr std::size_t kMaxLogFileBytes = 1024 * 1024;

class LogFile {
 public:
  explicit LogFile(std::filesystem::path dir, std::size_t max_bytes = kMaxLogFileBytes);

  // Appends whole lines (each ending in '\n'), creating the folder and the file when missing. When
  // the file would pass `max_bytes`, it becomes the predecessor first (replacing the older one).
  // Error: the operating system's text; nothing is retried, the next append starts afresh.
  Result<void> append(std::string_view lines);

  // The last `count` lines of both files, oldest first, without their '\n'.
  std::vector<std::string> tail(std::size_t count) const;

  std::filesystem::path current() const { return dir_ / kLogFileName; }
  std::filesystem::path previous() const { return dir_ / (std::string(kLogFileName) + ".1"); }

 private:
  Result<void> open();
  Result<void> rotate();

  std::filesystem::path dir_;
  std::size_t max_bytes_;
  UniqueFd fd_;
  std::size_t size_ = 0;
};

}  // namespace kuvari::shell::log
