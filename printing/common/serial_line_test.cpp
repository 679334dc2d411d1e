/*
 * Tests the drain watchdog with injected drain calls, so no serial adapter is needed. It then
 * checks on a pseudo-terminal that a SerialLine whose write timed out drops its queued output when
 * it closes. A pipe or a plain temporary file serves as the descriptor, since the injected drain
 * never writes to it and flock works on any file.
 */
#include "printing/common/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <future>
#include <memory>
#include <vector>

#include "base/unique_fd.h"

namespace kuvari::printing {
namespace {

// Any descriptor will do: the drain itself is the test's.
class DrainWatchdog : public ::testing::Test {
 protected:
  void SetUp() override {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    read_end_.reset(ends[0]);
    write_end_.reset(ends[1]);
  }
  UniqueFd read_end_;
  UniqueFd write_end_;
};

TEST_F(DrainWatchdog, ADrainThatNeverReturnsEndsWithTheTimeOut) {
  // The stalled adapter: the drain returns only when the test lets it go.
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  // The drain blocks until the test sets the promise, which comes well after the 50 ms limit.
  auto drain = [released](int) {
    released.wait();
    return 0;
  };
  auto result = drain_within(write_end_.get(), std::chrono::milliseconds(50), drain);
  // Letting the drain go after the failure lets the detached thread finish instead of waiting
  // forever.
  release->set_value();
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), kTimedOut);
}

TEST_F(DrainWatchdog, TheDrainsOwnOutcomeIsKept) {
  EXPECT_TRUE(drain_within(write_end_.get(), std::chrono::seconds(5), [](int) { return 0; }));
  auto failed = drain_within(write_end_.get(), std::chrono::seconds(5), [](int) {
    errno = EIO;
    return -1;
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), errno_text(EIO));
  // Interrupted drains are simply tried again.
  auto calls = std::make_shared<std::atomic<int>>(0);
  EXPECT_TRUE(drain_within(write_end_.get(), std::chrono::seconds(5), [calls](int) {
    if (++*calls < 3) {
      errno = EINTR;
      return -1;
    }
    return 0;
  }));
  EXPECT_EQ(calls->load(), 3);
}

TEST(DrainWatchdogLock, TheNextOpenerGetsThePortWhileTheStalledDrainStillHoldsItsCopy) {
  // The pid in the name keeps concurrent runs of this test apart.
  const auto path = std::filesystem::temp_directory_path() / ("kuvari-lock-" + std::to_string(::getpid()));
  UniqueFd port(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(port);
  ASSERT_EQ(::flock(port.get(), LOCK_EX | LOCK_NB), 0);
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  ASSERT_FALSE(drain_within(port.get(), std::chrono::milliseconds(50), [released](int) {
    released.wait();
    return 0;
  }));
  // The detached drain still holds its copy of the descriptor, so the lock is free only because
  // drain_within unlocked it on the timeout.
  port.reset();  // the writer gives up and closes its descriptor
  UniqueFd next(::open(path.c_str(), O_RDWR | O_CLOEXEC));
  EXPECT_EQ(::flock(next.get(), LOCK_EX | LOCK_NB), 0) << "the port stays locked by the stalled drain";
  release->set_value();
  std::filesystem::remove(path);
}

// What a pseudo-terminal's far end can still read, without waiting.
std::size_t readable_now(int fd) {
  std::size_t total = 0;
  std::vector<char> chunk(1 << 16);
  // Reads in 64 KiB chunks until a zero-timeout poll finds nothing, so it counts only what is
  // already buffered.
  for (;;) {
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 0) <= 0 || (pfd.revents & POLLIN) == 0) return total;
    const ssize_t n = ::read(fd, chunk.data(), chunk.size());
    if (n <= 0) return total;
    total += static_cast<std::size_t>(n);
  }
}

TEST(SerialLineClose, OutputThatFailedToGoOutIsDroppedNotLeftQueued) {
  UniqueFd far_end(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(far_end);
  ASSERT_EQ(::grantpt(far_end.get()), 0);
  ASSERT_EQ(::unlockpt(far_end.get()), 0);
  // The far end keeps the line open and reads nothing: the printer stopped taking data.
  UniqueFd keeper(::open(::ptsname(far_end.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  std::size_t accepted = 0;
  {
    // The line opens the pseudo-terminal's other side. keeper keeps that side open, while far_end,
    // which receives the line's output, is never read.
    auto line = SerialLine::open(::ptsname(far_end.get()), 9600);
    ASSERT_TRUE(line) << line.error();
    const std::vector<std::uint8_t> flood(1 << 20, 'x');
    // The write stalls because nobody reads, times out after 100 ms, and still reports how many
    // bytes the line took.
    auto written = line->write_all(flood, std::chrono::milliseconds(100), &accepted);
    ASSERT_FALSE(written);
    ASSERT_GT(accepted, 0u);
  }
  // Closing the line at the end of the block flushed its unsent output, so far_end finds fewer
  // bytes than the line accepted.
  EXPECT_LT(readable_now(far_end.get()), accepted);
}

}  // namespace
}  // namespace kuvari::printing
