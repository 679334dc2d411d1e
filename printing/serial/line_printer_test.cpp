#include "printing/serial/line_printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "printing/serial/testing/temp_dir.h"

namespace kuvari::printing::serial {
namespace {

using namespace std::chrono_literals;

// A stand-in for the kernel's USB printer driver: a FIFO one page deep, so that the writer
// sees it writable again only once everything written so far was taken, and a reader that
// takes the bytes slowly and drops what is left the moment the writer closes, as closing the
// real device cancels a transfer still on its way.
class SlowLinePrinter {
 public:
  explicit SlowLinePrinter(bool takes_bytes = true) {
    const auto fifo = dir_.root() / "lp0";
    EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    reader_ = UniqueFd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    writer_ = UniqueFd(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
    EXPECT_TRUE(reader_ && writer_);
    EXPECT_EQ(::fcntl(writer_.get(), F_SETPIPE_SZ, 4096), 4096);
    if (takes_bytes) reading_ = std::thread([this] { take_slowly(); });
  }
  ~SlowLinePrinter() { received(); }

  int writer() const { return writer_.get(); }

  // Closes the writer's end (as the app closes the device) and returns what the printer took.
  std::vector<std::uint8_t> received() {
    writer_.reset();
    if (reading_.joinable()) reading_.join();
    return taken_;
  }

 private:
  void take_slowly() {
    for (;;) {
      pollfd pfd{reader_.get(), POLLIN, 0};
      if (::poll(&pfd, 1, 5000) <= 0 || (pfd.revents & POLLHUP) != 0) return;
      std::uint8_t chunk[256];
      const ssize_t n = ::read(reader_.get(), chunk, sizeof chunk);
      if (n > 0) taken_.insert(taken_.end(), chunk, chunk + n);
      std::this_thread::sleep_for(2ms);
    }
  }

  testing_support::TempDir dir_;
  UniqueFd reader_;
  UniqueFd writer_;
  std::thread reading_;
  std::vector<std::uint8_t> taken_;
};

std::vector<std::uint8_t> ticket_of(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
  return bytes;
}

const LinePrinterStatusReader kNoStatus = [](int) { return std::optional<int>(); };

TEST(LinePrinterDelivery, ClosesOnlyAfterTheDriverSentTheLastBytes) {
  for (std::size_t size : {100u, 4096u, 20'000u}) {
    SlowLinePrinter printer;
    const auto ticket = ticket_of(size);
    ASSERT_EQ(deliver_to_line_printer(printer.writer(), "/dev/usb/lp0", ticket, 3000ms, kNoStatus), Result<void>())
        << size;
    EXPECT_EQ(printer.received(), ticket) << size << " bytes";
  }
}

TEST(LinePrinterDelivery, APrinterThatNeverFinishesIsATimeOutNotAPrint) {
  SlowLinePrinter printer(/*takes_bytes=*/false);
  auto result = deliver_to_line_printer(printer.writer(), "/dev/usb/lp0", ticket_of(100), 100ms, kNoStatus);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Falha ao enviar bytes para /dev/usb/lp0: a impressora não aceitou dados por 100 ms (desligada, sem "
            "papel ou travada?)");
}

TEST(LinePrinterDelivery, PaperOutBeforeRefusesAndAfterFails) {
  constexpr int kOk = 0x18;       // selected, no error
  constexpr int kNoPaper = 0x38;  // paper out raised
  struct Case {
    std::vector<std::optional<int>> readings;  // before, after
    std::string error;                         // empty: printed
    bool bytes_sent;
  };
  const std::vector<Case> cases = {
      {{kOk, kOk}, "", true},
      {{std::nullopt, std::nullopt}, "", true},  // a device that cannot say
      {{kNoPaper, kNoPaper}, "Impressora sem papel. Troque a bobina e tente de novo.", false},
      {{kOk, kNoPaper}, "O papel acabou durante a impressão. Troque a bobina e imprima de novo.", true},
  };
  for (const auto& c : cases) {
    SlowLinePrinter printer;
    std::deque<std::optional<int>> readings(c.readings.begin(), c.readings.end());
    auto status = [&](int) {
      auto next = readings.empty() ? std::nullopt : readings.front();
      if (!readings.empty()) readings.pop_front();
      return next;
    };
    const auto ticket = ticket_of(300);
    auto result = deliver_to_line_printer(printer.writer(), "/dev/usb/lp0", ticket, 3000ms, status);
    EXPECT_EQ(result ? "" : result.error(), c.error) << c.error;
    EXPECT_EQ(printer.received().size(), c.bytes_sent ? ticket.size() : 0u) << c.error;
  }
}

}  // namespace
}  // namespace kuvari::printing::serial
