/*
 * Prepares the data folder with owner-only permissions. While a DataFolderLock lives, it holds an
 * exclusive flock on platform.lock and writes its pid into that file, so a refused second start
 * can name the holder.
 */
#include "local-platform/data_folder.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace kuvari::local_platform {

namespace fs = std::filesystem;

// The chmod also narrows a folder that already existed to 0700.
void make_private_dir(const fs::path& dir) {
  fs::create_directories(dir);
  ::chmod(dir.c_str(), 0700);
}

DataFolderLock::DataFolderLock(const fs::path& dir) {
  make_private_dir(dir);
  auto path = dir / "platform.lock";
  fd_ = UniqueFd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!fd_) throw std::runtime_error("could not open " + path.string());
  // The lock is non-blocking, so a second process fails at once instead of waiting. The holder's
  // pid is read for the message and the descriptor is closed before throwing.
  if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
    char pid[32] = {};
    auto n = ::pread(fd_.get(), pid, sizeof pid - 1, 0);
    fd_.reset();
    auto holder = n > 0 ? fmt::format(" (processo {})", std::string(pid, static_cast<std::size_t>(n))) : "";
    throw std::runtime_error(fmt::format(
        "a pasta de dados {} já está em uso por outro kuvari-local-platform{}. Encerre-o ou use outra pasta "
        "(--data-dir).",
        dir.string(), holder));
  }
  auto mine = std::to_string(::getpid());
  // The file is truncated first so that a longer pid from an earlier holder leaves no trailing
  // digits.
  if (::ftruncate(fd_.get(), 0) == 0 && ::pwrite(fd_.get(), mine.data(), mine.size(), 0) < 0) {
    // The pid only makes the refusal message clearer; the lock itself holds.
  }
}

DataFolderLock::~DataFolderLock() = default;

}  // namespace kuvari::local_platform
