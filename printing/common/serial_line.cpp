#include "printing/common/serial_line.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>

#include <cerrno>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "printing/common/permission_hint.h"

namespace kuvari::printing {
namespace {

speed_t speed_of(int baud_rate) {
  switch (baud_rate) {
    case 9600:
      return B9600;
    case 19200:
      return B19200;
    case 38400:
      return B38400;
    case 57600:
      return B57600;
    case 115200:
      return B115200;
    default:
      return B9600;
  }
}

Result<void> configure(int fd, int baud_rate) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail(errno_text(errno));
  ::cfmakeraw(&tio);
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CLOCAL | CREAD;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  const speed_t speed = speed_of(baud_rate);
  if (::cfsetispeed(&tio, speed) != 0 || ::cfsetospeed(&tio, speed) != 0) return fail(errno_text(errno));
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail(errno_text(errno));
  return {};
}

using Clock = std::chrono::steady_clock;

// The result of one tcdrain, handed from its thread to the waiting writer.
class DrainOutcome {
 public:
  void finish(int error) {
    std::lock_guard lock(mutex_);
    error_ = error;
    done_.notify_all();
  }
  // The errno of the drain (0: drained), nullopt when it is still running.
  std::optional<int> wait(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    done_.wait_for(lock, timeout, [&] { return error_.has_value(); });
    return error_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_;
  std::optional<int> error_;
};

int remaining_ms(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace

Result<SerialLine> SerialLine::open(const std::string& path, int baud_rate) {
  // Non-blocking so that opening never waits for carrier and writes can be
  // bounded by poll.
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return fail(serial_open_error(errno, path));
  // The advisory lock also holds against root, which TIOCEXCL does not stop.
  if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) return fail(std::string(kLockRefused));
    return fail(errno_text(errno));
  }
  SerialLine line(std::move(fd));
  if (::ioctl(line.fd_.get(), TIOCEXCL) != 0) return fail(errno_text(errno));
  line.exclusive_ = true;
  if (auto configured = configure(line.fd_.get(), baud_rate); !configured) return fail(configured.error());
  return line;
}

SerialLine::~SerialLine() {
  if (fd_ && discard_output_) (void)::tcflush(fd_.get(), TCOFLUSH);
  release_exclusive();
}

void SerialLine::release_exclusive() {
  // Exclusive mode outlives the descriptor on some systems; leave the port
  // usable for the next opener.
  if (fd_ && exclusive_) ::ioctl(fd_.get(), TIOCNXCL);
  exclusive_ = false;
}

void SerialLine::assert_modem_lines() {
  int dtr = TIOCM_DTR;
  int rts = TIOCM_RTS;
  (void)::ioctl(fd_.get(), TIOCMBIS, &dtr);
  (void)::ioctl(fd_.get(), TIOCMBIS, &rts);
}

Result<void> write_all_bounded(int fd, std::span<const std::uint8_t> bytes, std::chrono::milliseconds stall_limit,
                               std::size_t* accepted) {
  std::size_t ignored = 0;
  std::size_t& sent = accepted != nullptr ? *accepted : ignored;
  sent = 0;
  while (sent < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return fail(errno_text(errno));
    // The device is full: wait for room, at most `stall_limit` without progress.
    const auto deadline = Clock::now() + stall_limit;
    for (;;) {
      pollfd pfd{fd, POLLOUT, 0};
      const int ready = ::poll(&pfd, 1, remaining_ms(deadline));
      if (ready < 0 && errno == EINTR) continue;
      if (ready < 0) return fail(errno_text(errno));
      if (ready == 0) return fail(std::string(kTimedOut));
      if ((pfd.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (pfd.revents & POLLOUT) == 0) {
        return fail(errno_text(EIO));
      }
      break;
    }
  }
  return {};
}

Result<void> SerialLine::write_all(std::span<const std::uint8_t> bytes, std::chrono::milliseconds timeout,
                                   std::size_t* accepted) {
  std::size_t taken = 0;
  auto written = write_all_bounded(fd_.get(), bytes, timeout, &taken);
  if (accepted != nullptr) *accepted = taken;
  // Only what this write queued is dropped: a line that took nothing holds nothing of ours.
  if (!written && taken > 0) discard_output_ = true;
  return written;
}

void SerialLine::discard_input() {
  (void)::tcflush(fd_.get(), TCIFLUSH);
}

std::size_t SerialLine::read_until(std::span<std::uint8_t> into, Clock::time_point deadline) {
  std::size_t got = 0;
  while (got < into.size()) {
    pollfd pfd{fd_.get(), POLLIN, 0};
    const int ready = ::poll(&pfd, 1, remaining_ms(deadline));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (pfd.revents & POLLIN) == 0) break;
    const ssize_t n = ::read(fd_.get(), into.data() + got, into.size() - got);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

Result<void> SerialLine::drain(std::chrono::milliseconds timeout) {
  // The queue is watched first: a stalled line makes no progress.
  int queued = 0;
  if (::ioctl(fd_.get(), TIOCOUTQ, &queued) == 0) {
    auto deadline = Clock::now() + timeout;
    while (queued > 0) {
      if (Clock::now() >= deadline) {
        discard_output_ = true;
        return fail(std::string(kTimedOut));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      int now_queued = 0;
      if (::ioctl(fd_.get(), TIOCOUTQ, &now_queued) != 0) break;
      if (now_queued < queued) deadline = Clock::now() + timeout;
      queued = now_queued;
    }
  }
  auto drained = drain_driver(timeout);
  if (!drained) discard_output_ = true;
  return drained;
}

Result<void> SerialLine::drain_driver(std::chrono::milliseconds timeout) {
  return drain_within(fd_.get(), timeout);
}

Result<void> drain_within(int fd, std::chrono::milliseconds limit, const DrainCall& drain) {
  // tcdrain also waits for bytes inside the adapter's driver, which a stalled
  // adapter never sends: it runs on its own copy of the descriptor, and when
  // it overstays, the output is discarded so that it returns.
  UniqueFd copy(::fcntl(fd, F_DUPFD_CLOEXEC, 0));
  if (!copy) return fail(errno_text(errno));
  auto outcome = std::make_shared<DrainOutcome>();
  try {
    std::thread([outcome, drain, fd = std::move(copy)]() mutable {
      int rc = 0;
      while ((rc = drain(fd.get())) != 0 && errno == EINTR) {
      }
      const int error = rc == 0 ? 0 : errno;
      // The port's lock lives as long as any copy: let it go before the writer
      // moves on, or an immediate next print finds the port locked.
      fd = UniqueFd();
      outcome->finish(error);
    }).detach();
  } catch (const std::system_error& error) {
    return fail(error.code().message());
  }
  auto finished = outcome->wait(limit);
  if (!finished) {
    (void)::tcflush(fd, TCOFLUSH);
    // The lock belongs to the open port, which the drain's copy keeps open: without this the
    // next print finds the port locked until that drain returns.
    (void)::flock(fd, LOCK_UN);
    return fail(std::string(kTimedOut));
  }
  if (*finished != 0) return fail(errno_text(*finished));
  return {};
}

}  // namespace kuvari::printing
