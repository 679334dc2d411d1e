#include "printing/common/file_io.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "base/unique_fd.h"

namespace kuvari::common {
namespace {

std::string errno_text(int value) {
  return std::strerror(value);
}

Result<void> write_all(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(errno_text(errno));
    written += static_cast<std::size_t>(n);
  }
  return {};
}

// A fresh name beside the target. 0666 before the umask, like the file it replaces.
struct TempFile {
  std::filesystem::path path;
  UniqueFd fd;
};

Result<TempFile> create_beside(const std::filesystem::path& target) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = fmt::format(".{}.{}.", target.filename().string(), ::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    TempFile temp{target.parent_path() / fmt::format("{}{}.tmp", stem, counter++), UniqueFd()};
    temp.fd = UniqueFd(::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (temp.fd) return temp;
    if (errno != EEXIST) return fail(errno_text(errno));
  }
  return fail(errno_text(EEXIST));
}

Result<void> fill_and_close(TempFile& temp, std::string_view text) {
  if (auto written = write_all(temp.fd.get(), text); !written) return written;
  if (::fsync(temp.fd.get()) != 0) return fail(errno_text(errno));
  if (temp.fd.close() != 0) return fail(errno_text(errno));
  return {};
}

// Makes the rename itself survive a power cut; a folder that cannot be synced
// still holds the new file.
void sync_folder(const std::filesystem::path& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) (void)::fsync(dir.get());
}

}  // namespace

std::optional<std::string> read_text_file(const std::filesystem::path& path, std::size_t max_bytes) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::nullopt;
  std::string text;
  char buffer[8192];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    if (static_cast<std::size_t>(n) > max_bytes - text.size()) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

Result<void> append_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (!fd) return fail(errno_text(errno));
  if (auto written = write_all(fd.get(), bytes); !written) return written;
  if (fd.close() != 0) return fail(errno_text(errno));
  return {};
}

Result<void> replace_file(const std::filesystem::path& path, std::string_view text) {
  auto temp = create_beside(path);
  if (!temp) return fail(temp.error());
  auto filled = fill_and_close(*temp, text);
  if (filled && ::rename(temp->path.c_str(), path.c_str()) != 0) filled = fail(errno_text(errno));
  if (!filled) {
    ::unlink(temp->path.c_str());
    return filled;
  }
  sync_folder(path.parent_path());
  return {};
}

}  // namespace kuvari::common
