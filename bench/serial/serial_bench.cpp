// Time of usb_print_raw of a 2 KB ticket to a pseudo-terminal, through the
// dispatcher as the app calls it, against the fixed pauses of a serial write.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <numeric>
#include <thread>
#include <vector>

#include "printing/common/testing/temp_home.h"
#include "printing/serial/serial_commands.h"
#include "shell/bridge/dispatcher.h"

namespace serial = kuvari::printing::serial;
using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  const std::size_t ticket_bytes = 2048;
  // The first probe rate is used only to compute and print the line time a real serial port would
  // add.
  const int baud = serial::kProbeBaudRates.front();

  kuvari::testing_support::TempHome home;
  // usb_print_raw opens the slave path; the reader thread drains the master end.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return std::perror("posix_openpt"), 1;
  const std::string slave = ::ptsname(master);
  // keeper holds the slave side open for the whole run, so the terminal stays open between one
  // call's close and the next call's open.
  const int keeper = ::open(slave.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);

  // The printer side: read everything so the line never stalls.
  std::atomic<bool> stop = false;
  std::atomic<std::size_t> received = 0;
  // The 20 ms poll timeout lets the thread notice stop within about that time. Bytes are only
  // counted, not compared.
  std::thread reader([&] {
    std::vector<char> buffer(8192);
    while (!stop) {
      pollfd pfd{master, POLLIN, 0};
      if (::poll(&pfd, 1, 20) > 0) {
        const ssize_t n = ::read(master, buffer.data(), buffer.size());
        if (n > 0) received += static_cast<std::size_t>(n);
      }
    }
  });

  serial::SerialPrinterState state;
  kuvari::shell::CommandRegistry registry;
  registry.add(serial::serial_commands(state));
  // Each call reaches usb_print_raw through the registry and dispatcher under the caller name
  // main, with two workers in the pool.
  kuvari::shell::WorkerPool pool(2);
  kuvari::shell::Dispatcher dispatcher(std::move(registry), pool);

  kuvari::Json ticket = kuvari::Json::array();
  // The ticket repeats 0..255 and is sent as a JSON array of numbers beside the terminal's path.
  for (std::size_t i = 0; i < ticket_bytes; ++i) ticket.push_back(i % 256);
  const kuvari::Json args{{"path", slave}, {"bytes", ticket}};

  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto result = dispatcher.invoke_sync("main", "usb_print_raw", args);
    // The time is recorded before the result is checked; the first failure ends the bench.
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    if (!result) return std::fprintf(stderr, "usb_print_raw failed: %s\n", result.error().c_str()), 1;
  }
  // Gives the reader up to 2 more seconds to drain; with 20 runs it waits for 40960 bytes.
  const auto wait_until = Clock::now() + std::chrono::seconds(2);
  while (received < ticket_bytes * static_cast<std::size_t>(runs) && Clock::now() < wait_until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  stop = true;
  reader.join();
  ::close(keeper);
  ::close(master);

  std::sort(ms.begin(), ms.end());
  const double median = ms[ms.size() / 2];
  const double mean = std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
  // p95 takes the index at 95% of the count, capped at the last; for 20 runs that is index 19.
  const double p95 = ms[std::min(ms.size() - 1, ms.size() * 95 / 100)];
  const double pauses = 300.0;
  // Each byte counts as 10 bits on the line; at 9600 baud, 2048 bytes would take 2048*10*1000/9600
  // ≈ 2133.3 ms.
  const double transfer = static_cast<double>(ticket_bytes) * 10.0 * 1000.0 / baud;
  const double own = median - pauses;  // everything that is neither a pause nor the line

  std::printf("usb_print_raw of a %zu-byte ticket to a pseudo-terminal, %d runs, rate used %d baud\n", ticket_bytes,
              runs, baud);
  std::printf("bytes received at the printer side: %zu of %zu\n", received.load(), ticket_bytes * runs);
  std::printf("time per call (ms): min %.2f  median %.2f  mean %.2f  p95 %.2f  max %.2f\n", ms.front(), median, mean,
              p95, ms.back());
  std::printf(
      "fixed pauses: %.0f ms; transfer time on a real line at %d baud: %.1f ms (a pseudo-terminal does not "
      "pace bytes)\n",
      pauses, baud, transfer);
  std::printf("own overhead (median - pauses): %.2f ms\n", own);
  // The same own overhead is shown first as a share of the pauses alone, then of pauses plus the
  // computed line time.
  std::printf("overhead over the pseudo-terminal floor (%.0f ms): %.2f %%\n", pauses, 100.0 * own / pauses);
  std::printf("overhead over the physical floor (%.1f ms): %.2f %%  [goal: under 5 %%]\n", pauses + transfer,
              100.0 * own / (pauses + transfer));
  return 0;
}
