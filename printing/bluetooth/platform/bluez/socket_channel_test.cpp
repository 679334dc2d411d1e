// The RFCOMM channel over a socket pair standing in for the printer's end.
#include "printing/bluetooth/platform/bluez/socket_channel.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <atomic>
#include <semaphore>
#include <thread>

#include "printing/bluetooth/platform/run_loop.h"

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

// data_after_close counts batches that arrive after a closed event, which the ordering test
// expects to stay zero.
struct Events {
  std::vector<IoStatus> opened;
  int closed = 0;
  std::vector<std::uint8_t> data;
  int data_after_close = 0;
  RfcommEvents callbacks() {
    return {.open_complete = [this](const RfcommChannel&, IoStatus status) { opened.push_back(status); },
            .closed = [this](const RfcommChannel&) { ++closed; },
            .data =
                [this](const RfcommChannel&, std::span<const std::uint8_t> bytes) {
                  if (closed > 0) ++data_after_close;
                  data.insert(data.end(), bytes.begin(), bytes.end());
                }};
  }
};

class SocketChannelTest : public ::testing::Test {
 protected:
  // Opens a channel whose far end the test holds as `printer_`.
  std::shared_ptr<SocketChannel> open(std::chrono::milliseconds write_timeout = kWriteTimeout) {
    // The connector makes a socket pair and keeps the far end as printer_, standing in for the
    // device.
    auto channel = std::make_shared<SocketChannel>(nullptr, events_.callbacks(), loop_, write_timeout);
    channel->start_open(
        [this](const std::string&, std::uint8_t) -> Result<UniqueFd> {
          int ends[2];
          if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return fail("socketpair");
          printer_.reset(ends[1]);
          return UniqueFd(ends[0]);
        },
        "00:11:22:33:44:55", 1);
    // complete_open is posted to loop_, so the loop must run before the open completes.
    run_until([&] { return !events_.opened.empty(); });
    return channel;
  }

  template <class Condition>
  bool run_until(Condition condition) {
    // At most 200 slices of 10 ms, about two seconds; returns whether the condition finally held.
    for (int i = 0; i < 200 && !condition(); ++i) loop_.run_once(Seconds(0.01));
    return condition();
  }

  RunLoop loop_;
  Events events_;
  UniqueFd printer_;
};

TEST_F(SocketChannelTest, BytesReachThePrinterUnchanged) {
  auto channel = open();
  ASSERT_THAT(events_.opened, ::testing::ElementsAre(IoStatus::success));
  ASSERT_TRUE(channel->is_open());
  const std::vector<std::uint8_t> bytes{0x1b, 0x40, 'O', 'K', 0x00, 0x0a};
  EXPECT_EQ(channel->write_sync(bytes), IoStatus::success);
  std::vector<std::uint8_t> received(16);
  received.resize(static_cast<std::size_t>(::recv(printer_.get(), received.data(), received.size(), 0)));
  EXPECT_EQ(received, bytes);
}

TEST_F(SocketChannelTest, PrinterAnswersArriveOnTheQueueInOrder) {
  auto channel = open();
  const std::uint8_t first[] = {0x12, 0x32};
  const std::uint8_t second[] = {0x12, 0x72};
  // The two sends may arrive in one read or two; only the joined bytes and their order are
  // checked.
  ASSERT_EQ(::send(printer_.get(), first, sizeof first, 0), 2);
  ASSERT_EQ(::send(printer_.get(), second, sizeof second, 0), 2);
  EXPECT_TRUE(run_until([&] { return events_.data.size() == 4; }));
  EXPECT_THAT(events_.data, ::testing::ElementsAre(0x12, 0x32, 0x12, 0x72));
  EXPECT_TRUE(channel->is_open());
  EXPECT_EQ(events_.closed, 0);
}

TEST_F(SocketChannelTest, AnswerFollowedByACloseArrivesBeforeTheClose) {
  auto channel = open();
  const std::uint8_t last = 0x12;
  ASSERT_EQ(::send(printer_.get(), &last, 1, 0), 1);
  // Closing right after the byte puts data and hang-up before the watcher together; it reads
  // first, so data precedes the close.
  printer_.reset();
  EXPECT_TRUE(run_until([&] { return events_.closed == 1; }));
  EXPECT_THAT(events_.data, ::testing::ElementsAre(0x12));
  EXPECT_EQ(events_.data_after_close, 0);
}

TEST_F(SocketChannelTest, RemoteCloseIsReportedOnTheQueue) {
  auto channel = open();
  printer_.reset();
  EXPECT_TRUE(run_until([&] { return events_.closed == 1; }));
  EXPECT_FALSE(channel->is_open());
  const std::uint8_t byte = 0;
  EXPECT_EQ(channel->write_sync({&byte, 1}), IoStatus::error);
  // After a remote close this releases the socket but posts no second closed event.
  channel->close_channel();
  loop_.run_once(Seconds(0.01));
  EXPECT_EQ(events_.closed, 1) << "closed once";
}

TEST_F(SocketChannelTest, LocalCloseReportsOnceAndRefusesWrites) {
  auto channel = open();
  channel->close_channel();
  channel->close_channel();
  EXPECT_TRUE(run_until([&] { return events_.closed == 1; }));
  const std::uint8_t byte = 0;
  EXPECT_EQ(channel->write_sync({&byte, 1}), IoStatus::error);
  char probe;
  // recv returning 0 shows close_channel released the channel's end of the pair.
  EXPECT_EQ(::recv(printer_.get(), &probe, 1, 0), 0) << "the printer sees the close";
}

TEST_F(SocketChannelTest, WriteGivesUpWhenThePrinterStopsReading) {
  auto channel = open(std::chrono::milliseconds(100));
  // 4 << 20 is 4 MiB; the 100 ms write timeout should end the call far inside the five-second
  // bound.
  const std::vector<std::uint8_t> flood(4 << 20, 0x20);  // more than the socket buffers hold
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(channel->write_sync(flood), IoStatus::error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
  EXPECT_TRUE(channel->is_open()) << "a slow printer is not a closed one";
}

TEST_F(SocketChannelTest, FailedConnectCompletesWithAnError) {
  auto channel = std::make_shared<SocketChannel>(nullptr, events_.callbacks(), loop_);
  channel->start_open([](const std::string&, std::uint8_t) -> Result<UniqueFd> { return fail("refused"); },
                      "00:11:22:33:44:55", 3);
  ASSERT_TRUE(run_until([&] { return !events_.opened.empty(); }));
  EXPECT_THAT(events_.opened, ::testing::ElementsAre(IoStatus::error));
  EXPECT_FALSE(channel->is_open());
}

TEST_F(SocketChannelTest, ConnectFinishingAfterTheCloseIsDropped) {
  // The semaphore holds the connector until close_channel has run, so its socket arrives after the
  // close.
  std::binary_semaphore release{0};
  // Shared because the detached connect thread may still write to it after this test body moves
  // on.
  auto printer_end = std::make_shared<UniqueFd>();
  auto channel = std::make_shared<SocketChannel>(nullptr, events_.callbacks(), loop_);
  channel->start_open(
      [&release, printer_end](const std::string&, std::uint8_t) -> Result<UniqueFd> {
        release.acquire();
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return fail("socketpair");
        printer_end->reset(ends[1]);
        return UniqueFd(ends[0]);
      },
      "00:11:22:33:44:55", 1);
  channel->close_channel();  // the layer gave up waiting
  release.release();
  // recv returning 0 on the far end shows complete_open dropped the late socket.
  ASSERT_TRUE(run_until([&] { return *printer_end && ::recv(printer_end->get(), nullptr, 0, MSG_DONTWAIT) == 0; }));
  loop_.run_once(Seconds(0.05));
  EXPECT_TRUE(events_.opened.empty());
  EXPECT_FALSE(channel->is_open());
}

}  // namespace
}  // namespace kuvari::printing::bluetooth::platform::bluez
