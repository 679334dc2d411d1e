#pragma once
// The application's log: callers on any thread hand over a line and go on; one writer thread
// redacts, formats and puts the lines in the rotating file. A slow, full or unwritable disk costs
// the callers nothing: lines beyond the queue are counted and dropped, lines the disk refuses are
// lost, and the app goes on.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/log/log_file.h"

namespace kuvari::shell::log {

enum class Level { info, warn, error };

std::string_view level_name(Level level);

// One message as it goes to the file: at most this many bytes (cut on a character boundary).
inline constexpr std::size_t kMaxMessageBytes = 2000;
inline constexpr std::size_t kMaxQueuedLines = 1000;

// "2026-12-16 09:24:29.123 -0300 warn  [tag] message", the message redacted, cut and on one line.
std::string format_line(std::chrono::system_clock::time_point at, Level level, std::string_view tag,
                        std::string_view message);

class AppLog {
 public:
  // Without a folder (no home to find one in) every line is dropped.
  explicit AppLog(std::optional<std::filesystem::path> dir, std::size_t max_file_bytes = kMaxLogFileBytes);
  // Writes what is queued, then stops the writer.
  ~AppLog();
  AppLog(const AppLog&) = delete;
  AppLog& operator=(const AppLog&) = delete;

  void write(Level level, std::string_view tag, std::string_view message);

  // The last `count` lines on disk, after the writer took what was queued before the call (waiting
  // at most `wait` for a slow disk).
  std::vector<std::string> tail(std::size_t count, std::chrono::milliseconds wait = std::chrono::seconds(2));

  // Waits at most `wait` for the lines queued before the call to be handled.
  void flush(std::chrono::milliseconds wait);

  const std::optional<std::filesystem::path>& dir() const { return dir_; }

 private:
  void run();

  std::optional<std::filesystem::path> dir_;
  std::mutex file_mutex_;  // the writer's batch, or a tail read
  LogFile file_;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  struct Entry {
    std::chrono::system_clock::time_point at;
    Level level;
    std::string tag;
    std::string message;
  };
  std::deque<Entry> queue_;
  std::uint64_t queued_ = 0;   // lines ever queued
  std::uint64_t handled_ = 0;  // of those, written or lost
  std::size_t dropped_ = 0;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace kuvari::shell::log
