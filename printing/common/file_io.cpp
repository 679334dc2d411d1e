/*
 * Reads a whole file in 8 KiB chunks under a size cap, and appends bytes to a file. Reads
 * interrupted by a signal are retried, and failures are reported as the system's error text.
 */
#include "printing/common/file_io.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/errno_text.h"
#include "base/unique_fd.h"

namespace kuvari::printing {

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
    // text never exceeds max_bytes, so the subtraction cannot wrap. With max_bytes 10, chunks of 8
    // and 3 fail on the second, since 3 > 2.
    if (static_cast<std::size_t>(n) > max_bytes - text.size()) return std::nullopt;
    text.append(buffer, static_cast<std::size_t>(n));
  }
}

Result<void> append_file(const std::filesystem::path& path, std::string_view bytes) {
  UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
  if (!fd) return fail(errno_text(errno));
  if (int error = write_all(fd.get(), bytes)) return fail(errno_text(error));
  // The close result is checked so that a write error reported only at close is not lost.
  if (fd.close() != 0) return fail(errno_text(errno));
  return {};
}

}  // namespace kuvari::printing
