#include "printing/common/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <memory>

#include "base/unique_fd.h"

namespace kuvari::common {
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
  auto drain = [released](int) {
    released.wait();
    return 0;
  };
  auto result = drain_within(write_end_.get(), std::chrono::milliseconds(50), drain);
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
  EXPECT_EQ(failed.error(), os_error_text(EIO));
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

}  // namespace
}  // namespace kuvari::common
