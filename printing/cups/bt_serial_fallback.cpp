#include "printing/cups/bt_serial_fallback.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include "printing/common/text.h"

namespace kuvari::printing::cups {
namespace {

constexpr auto kTimeout = std::chrono::seconds(3);

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

std::string errno_text() {
  return std::strerror(errno);
}

Result<void> configure(int fd) {
  // A port held by the serial transport is busy, not ours to interleave with.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return fail(errno_text());
  termios tty{};
  if (::tcgetattr(fd, &tty) != 0) return fail(errno_text());
  ::cfmakeraw(&tty);
  tty.c_cflag |= CLOCAL | CREAD;
  tty.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
  tty.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  ::cfsetispeed(&tty, B9600);
  ::cfsetospeed(&tty, B9600);
  if (::tcsetattr(fd, TCSANOW, &tty) != 0) return fail(errno_text());
  return {};
}

Result<void> write_all(int fd, std::span<const std::uint8_t> bytes) {
  const auto deadline = std::chrono::steady_clock::now() + kTimeout;
  std::size_t done = 0;
  while (done < bytes.size()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return fail("Operation timed out");
    pollfd pfd{fd, POLLOUT, 0};
    int ready = ::poll(&pfd, 1, static_cast<int>(left.count()));
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return fail(errno_text());
    if (ready == 0) return fail("Operation timed out");
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return fail(errno_text());
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

bool is_candidate(const std::string& name) {
  if (name.find("Incoming") != std::string::npos) return false;
  return (name.size() >= 6 && name.starts_with("cu.BT-")) || (name.size() >= 12 && name.starts_with("cu.Bluetooth"));
}

}  // namespace

std::vector<std::filesystem::path> bt_serial_candidates(const std::filesystem::path& dev_dir) {
  std::vector<std::filesystem::path> paths;
  std::error_code ec;
  std::filesystem::directory_iterator it(dev_dir, ec);
  if (ec) return paths;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string name = common::utf8_lossy(it->path().filename().string());
    if (is_candidate(name)) paths.push_back(dev_dir / name);
  }
  std::sort(paths.begin(), paths.end(), [](const auto& a, const auto& b) { return a.native() < b.native(); });
  return paths;
}

Result<void> try_bt_serial_fallback(const std::filesystem::path& dev_dir, std::span<const std::uint8_t> bytes) {
  std::error_code ec;
  std::filesystem::directory_iterator probe(dev_dir, ec);
  if (ec) return fail("sem /dev");
  const auto candidates = bt_serial_candidates(dev_dir);
  if (candidates.empty()) return fail("nenhuma porta cu.BT-*");
  std::string last;
  for (const auto& path : candidates) {
    Fd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0) {
      last = fmt::format("{}: {}", path.string(), errno_text());
      continue;
    }
    if (auto configured = configure(fd.get()); !configured) {
      last = fmt::format("{}: {}", path.string(), configured.error());
      continue;
    }
    if (auto written = write_all(fd.get(), bytes); !written) {
      last = fmt::format("{}: {}", path.string(), written.error());
      continue;
    }
    (void)::tcdrain(fd.get());
    return {};
  }
  return fail(last);
}

}  // namespace kuvari::printing::cups
