/*
 * Keeps the log on disk as a current file plus one predecessor, under a size cap. append opens
 * lazily and rotates by renaming the current file over the predecessor when the write would pass
 * the cap. It writes fully, retrying on EINTR, and tracks the current length in size_ so no stat
 * is needed per call. Any failure leaves the descriptor closed, so the next append reopens. tail
 * reads the end of the predecessor and then the current file, and keeps the last lines.
 */
#include "shell/log/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace kuvari::shell::log {
namespace {

// Read errno before any other call can change it.
std::string errno_text() {
  return std::strerror(errno);
}

// What tail() reads of each file at most: far above 200 lines of the longest kind.
constexpr std::size_t kTailReadBytes = 512 * 1024;

// The last `limit` bytes of the file, from the first whole line in them.
std::string read_end(const std::filesystem::path& path, std::size_t limit) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // A missing file yields empty text, so tail works before any rotation has happened.
  if (!fd) return {};
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0 || st.st_size <= 0) return {};
  const auto size = static_cast<std::size_t>(st.st_size);
  // Example: a 600-byte file with a 512 limit starts at 88 and reads 512 bytes.
  const std::size_t start = size > limit ? size - limit : 0;
  std::string text(size - start, '\0');
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::pread(fd.get(), text.data() + done, text.size() - done, static_cast<off_t>(start + done));
    if (n < 0 && errno == EINTR) continue;
    // An error or end of file stops the loop, keeping what was read if the file shrank.
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  text.resize(done);
  // A read that starts mid-file drops the partial first line; with no newline at all, nothing is
  // kept.
  if (start > 0) {
    const auto first = text.find('\n');
    text.erase(0, first == std::string::npos ? text.size() : first + 1);
  }
  return text;
}

// One element per line; a trailing '\n' adds no empty element, while "a\n\nb" gives "a", "", "b".
void split_lines(const std::string& text, std::vector<std::string>& into) {
  std::size_t at = 0;
  while (at < text.size()) {
    auto end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    into.emplace_back(text, at, end - at);
    at = end + 1;
  }
}

}  // namespace

LogFile::LogFile(std::filesystem::path dir, std::size_t max_bytes) : dir_(std::move(dir)), max_bytes_(max_bytes) {}

Result<void> LogFile::open() {
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) return fail(ec.message());
  fd_ = UniqueFd(::open(current().c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600));
  if (!fd_) return fail(errno_text());
  struct stat st {};
  if (::fstat(fd_.get(), &st) != 0) {
    fd_.reset();
    return fail(errno_text());
  }
  // An existing file's size counts toward the cap, so a reopened log keeps its budget.
  size_ = static_cast<std::size_t>(st.st_size);
  return {};
}

Result<void> LogFile::rotate() {
  fd_.reset();
  // ENOENT is tolerated: with no current file to move aside, rotation still opens a fresh one.
  if (::rename(current().c_str(), previous().c_str()) != 0 && errno != ENOENT) return fail(errno_text());
  return open();
}

Result<void> LogFile::append(std::string_view lines) {
  if (lines.empty()) return {};
  if (!fd_) {
    if (auto opened = open(); !opened) return opened;
  }
  // An empty file never rotates, so a batch larger than the cap is written whole. Example: cap
  // 250, size 8, append 243 gives 251, so it rotates.
  if (size_ > 0 && size_ + lines.size() > max_bytes_) {
    if (auto rotated = rotate(); !rotated) return rotated;
  }
  std::size_t done = 0;
  while (done < lines.size()) {
    const ssize_t n = ::write(fd_.get(), lines.data() + done, lines.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const auto error = errno_text();
      // A full disk may have taken half a line: the next append starts on a fresh line.
      fd_.reset();
      // Truncating to size_, the length before this append, removes the partial bytes this append
      // wrote.
      if (done > 0) (void)::truncate(current().c_str(), static_cast<off_t>(size_));
      return fail(error);
    }
    done += static_cast<std::size_t>(n);
  }
  size_ += done;
  return {};
}

std::vector<std::string> LogFile::tail(std::size_t count) const {
  std::vector<std::string> lines;
  split_lines(read_end(previous(), kTailReadBytes), lines);
  split_lines(read_end(current(), kTailReadBytes), lines);
  // Lines are oldest first across both files; only the last `count` are kept.
  if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
  return lines;
}

}  // namespace kuvari::shell::log
