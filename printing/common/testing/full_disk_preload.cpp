// A small full disk for tests on machines that refuse to mount one (LD_PRELOAD).
// Regular files under the folder named by KUVARI_FULL_DISK_DIR share
// KUVARI_FULL_DISK_BYTES bytes (64 KiB without it); a write beyond them writes
// what still fits, and the next one fails with ENOSPC, as on a full tmpfs.
// Space is never given back. Everything else passes through untouched.
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string>

// The test looks for this to know the stand-in is loaded.
extern "C" {
extern const int kuvari_full_disk_stand_in;
const int kuvari_full_disk_stand_in = 1;
}

namespace {

using WriteFn = ssize_t (*)(int, const void*, size_t);

std::mutex g_lock;
std::string g_counted_dir;
unsigned long long g_used = 0;

WriteFn real_write() {
  static const auto next = reinterpret_cast<WriteFn>(::dlsym(RTLD_NEXT, "write"));
  return next;
}

// Whether `fd` is a regular file inside `dir`.
bool inside(int fd, const std::string& dir) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  const std::string link = "/proc/self/fd/" + std::to_string(fd);
  char target[PATH_MAX];
  const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
  if (n <= 0) return false;
  const std::string path(target, static_cast<std::size_t>(n));
  return path.size() > dir.size() && path.compare(0, dir.size(), dir) == 0 && path[dir.size()] == '/';
}

}  // namespace

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
  const char* dir = std::getenv("KUVARI_FULL_DISK_DIR");
  if (dir == nullptr || *dir == '\0' || count == 0 || !inside(fd, dir)) return real_write()(fd, buffer, count);
  const char* capacity_text = std::getenv("KUVARI_FULL_DISK_BYTES");
  const unsigned long long capacity = capacity_text != nullptr ? std::strtoull(capacity_text, nullptr, 10) : 65536;
  std::lock_guard lock(g_lock);
  if (g_counted_dir != dir) {
    g_counted_dir = dir;
    g_used = 0;
  }
  const unsigned long long left = g_used < capacity ? capacity - g_used : 0;
  if (left == 0) {
    errno = ENOSPC;
    return -1;
  }
  const size_t allowed = count < left ? count : static_cast<size_t>(left);
  const ssize_t written = real_write()(fd, buffer, allowed);
  if (written > 0) g_used += static_cast<unsigned long long>(written);
  return written;
}
