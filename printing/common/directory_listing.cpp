/*
 * Lists a folder through a descriptor opened as a directory and a DIR stream on it. Each readdir
 * result is fed into collect_entries, which drops the dot entries, skips failed reads and stops
 * after kMaxReadErrors failures in a row.
 */
#include "printing/common/directory_listing.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>

namespace kuvari::printing {
namespace {

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

std::optional<Result<std::string>> read_entry(DIR* dir) {
  // readdir returns null both at the end and on failure; only an errno that was cleared first and
  // is still zero marks the end.
  errno = 0;
  const dirent* entry = ::readdir(dir);
  if (entry != nullptr) return std::string(entry->d_name);
  if (errno == 0) return std::nullopt;
  return fail(std::strerror(errno));
}

}  // namespace

std::vector<std::string> collect_entries(const NextEntry& next) {
  std::vector<std::string> names;
  int errors_in_a_row = 0;
  while (auto entry = next()) {
    if (!*entry) {
      if (++errors_in_a_row >= kMaxReadErrors) break;
      continue;
    }
    errors_in_a_row = 0;
    if (**entry != "." && **entry != "..") names.push_back(std::move(**entry));
  }
  return names;
}

std::optional<std::vector<std::string>> list_directory(const std::filesystem::path& folder) {
  // O_DIRECTORY makes a regular file fail to open here, so it also gives nullopt.
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // On success the DIR stream owns fd and closedir releases it; on failure the descriptor still
  // has to be closed by hand.
  DirHandle dir(::fdopendir(fd));
  if (!dir) {
    ::close(fd);
    return std::nullopt;
  }
  return collect_entries([&] { return read_entry(dir.get()); });
}

}  // namespace kuvari::printing
