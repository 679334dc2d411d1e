/*
 * Replaces a file in steps: create a new file under a fresh name in the target's folder, write it,
 * fsync it, close it, rename it over the target, then sync the folder. Each step returns 0 or an
 * errno. replace_file_errno stops at the first nonzero errno and unlinks the new file.
 * replace_file turns that errno into the system's message text.
 */
#include "base/file_io.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "base/errno_text.h"
#include "base/unique_fd.h"

namespace kuvari {
namespace {

// A fresh name beside the target.
struct TempFile {
  std::filesystem::path path;
  UniqueFd fd;
};

// Tries up to 100 names of the form .<name>.<pid>.<n>.tmp. O_EXCL makes a taken name fail with
// EEXIST, which moves on to the next counter value; any other errno ends the search. For
// /a/b.json, pid 42 and counter 7, the name is /a/.b.json.42.7.tmp.
int create_beside(const std::filesystem::path& target, mode_t mode, TempFile& temp) {
  static std::atomic<unsigned> counter{0};
  const std::string stem = fmt::format(".{}.{}.", target.filename().string(), ::getpid());
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp.path = target.parent_path() / fmt::format("{}{}.tmp", stem, counter++);
    temp.fd = UniqueFd(::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode));
    if (temp.fd) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

int fill_and_close(TempFile& temp, std::string_view text) {
  if (int error = write_all(temp.fd.get(), text)) return error;
  // The data is fsynced before the rename, so the target's name never points at content still only
  // in memory.
  if (::fsync(temp.fd.get()) != 0) return errno;
  if (temp.fd.close() != 0) return errno;
  return 0;
}

// Makes the rename itself survive a power cut; a folder that cannot be synced still holds the new file.
void sync_folder(const std::filesystem::path& folder) {
  UniqueFd dir(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir) (void)::fsync(dir.get());
}

}  // namespace

// Loops because write may store fewer bytes than asked. EINTR retries the same offset; any other
// failure returns its errno. Empty text returns 0 at once.
int write_all(int fd, std::string_view text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    written += static_cast<std::size_t>(n);
  }
  return 0;
}

int replace_file_errno(const std::filesystem::path& path, std::string_view text, mode_t mode) {
  TempFile temp;
  if (int error = create_beside(path, mode, temp)) return error;
  int error = fill_and_close(temp, text);
  // The rename runs only when writing succeeded; renaming within one folder swaps the target in a
  // single step.
  if (error == 0 && ::rename(temp.path.c_str(), path.c_str()) != 0) error = errno;
  // The unlink on any failure leaves nothing beside the target.
  if (error != 0) {
    ::unlink(temp.path.c_str());
    return error;
  }
  sync_folder(path.parent_path());
  return 0;
}

Result<void> replace_file(const std::filesystem::path& path, std::string_view text, mode_t mode) {
  if (int error = replace_file_errno(path, text, mode)) return fail(errno_text(error));
  return {};
}

}  // namespace kuvari
