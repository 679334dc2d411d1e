// Time from cups_print_raw to the bytes arriving at the capturing backend of a
// private cupsd, for a 2 KB ticket through the lp road, beside `lp` alone
// started from the shell on the same file; and from cups_print_raw to the
// last byte at an emulated USB printer for a queue with a usb:// device.
// Runs under umockdev-wrapper (bench/cups.sh).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "printing/common/testing/temp_home.h"
#include "printing/cups/cups_commands.h"
#include "printing/cups/testing/private_cupsd.h"
#include "printing/cups/usb_direct/testing/emulated_printer.h"

namespace fs = std::filesystem;
namespace cups = kuvari::printing::cups;
using Clock = std::chrono::steady_clock;

namespace {

// An unreadable or missing folder yields no entries, since the error code is swallowed, so it
// counts as zero captures.
std::size_t captured_count(const fs::path& dir) {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".bin") ++n;
  return n;
}

// Milliseconds from `start` until the backend has written job number `expected`.
double wait_for_job(const fs::path& dir, std::size_t expected, Clock::time_point start) {
  // Polls every 200 µs for up to 20 s after start. On timeout it still returns the elapsed time,
  // so a lost job shows as about 20000 ms instead of stopping the bench.
  const auto deadline = start + std::chrono::seconds(20);
  while (captured_count(dir) < expected && Clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
  double median, p90, mean;
};

// Sorts its own copy of the values and needs at least one. For 20 values the median is index 10
// and p90 is index 18.
Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  return {values[values.size() / 2],
          values[(values.size() * 9) / 10 < values.size() ? (values.size() * 9) / 10 : values.size() - 1],
          sum / static_cast<double>(values.size())};
}

using Args = kuvari::printing::CommandArgs;

// The set of arguments cups_print_raw reads: the queue name and the raw ticket bytes.
Args print_args(const std::string& queue, const std::vector<std::uint8_t>& bytes) {
  Args args;
  args.set("queue", queue);
  args.set("bytes", bytes);
  return args;
}

double millis(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

// Prints two lines per road: the time until the call returned, then the time until the bytes
// arrived, with the mean added.
void report(const char* what, const std::vector<double>& returns, const std::vector<double>& arrives) {
  const Stats r = stats(returns), a = stats(arrives);
  std::printf("  %-28s returns  median %7.1f ms  p90 %7.1f ms\n", what, r.median, r.p90);
  std::printf("  %-28s arrives  median %7.1f ms  p90 %7.1f ms  mean %7.1f ms\n", what, a.median, a.p90, a.mean);
}

}  // namespace

// Each fixture (temporary home, emulated USB printer, private cupsd) ends the bench with its own
// message if its setup failed.
int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  kuvari::testing_support::TempHome home;
  cups::usb_direct::testing::EmulatedPrinter printer;
  if (!printer.setup_error().empty()) return std::fprintf(stderr, "%s\n", printer.setup_error().c_str()), 1;
  cups::testing::PrivateCupsd cupsd;
  if (!cupsd.start_error().empty()) return std::fprintf(stderr, "%s\n", cupsd.start_error().c_str()), 1;
  // Both queues use one PPD. Bench feeds the capturing backend and BenchUSB the emulated printer's
  // URI; -E enables each queue.
  const auto ppd = cups::testing::fixture_dir() / "receipt-XP-80.ppd";
  for (auto [queue, uri] :
       {std::pair{"Bench", "capture:/bench"}, std::pair{"BenchUSB", cups::usb_direct::testing::EmulatedPrinter::kUri}})
    if (cups::testing::run("lpadmin", {"-p", queue, "-E", "-v", uri, "-P", ppd.string()}).exit_code != 0)
      return std::fprintf(stderr, "lpadmin failed\n"), 1;

  // The 2048 ticket bytes follow i*31+7 cut to 8 bits. They are also written to a file so lp alone
  // prints the same bytes.
  std::vector<std::uint8_t> ticket(2048);
  for (std::size_t i = 0; i < ticket.size(); ++i) ticket[i] = static_cast<std::uint8_t>(i * 31 + 7);
  const fs::path file = home.root() / "ticket.bin";
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(ticket.data()), static_cast<std::streamsize>(ticket.size()));
  const std::string lp_alone =
      "lp -d Bench -o raw -o document-format=application/vnd.cups-raw '" + file.string() + "' >/dev/null";

  // libusb for USB queues, as in the app
  auto environment = cups::default_cups_environment("https://driver.example");
  environment.roads.paths.ppd_dir = cupsd.ppd_dir();
  cups::CupsPrinterState state;
  const auto commands = cups::cups_commands(state, environment);
  // The result of find_if is dereferenced at once, so cups_print_raw must be among the commands
  // built above.
  const auto& print =
      std::find_if(commands.begin(), commands.end(), [](const auto& c) { return c.name == "cups_print_raw"; })->body;
  const Args to_spooler = print_args("Bench", ticket), to_usb = print_args("BenchUSB", ticket);

  const fs::path captures = cupsd.root() / "captures";
  std::vector<double> ours, alone, usb, ours_call, alone_call, usb_call, tools, writer;
  const std::string pause_tools =
      "cancel -a BenchUSB >/dev/null 2>&1; cupsdisable BenchUSB >/dev/null 2>&1; "
      "cupsenable BenchUSB >/dev/null 2>&1";
  // jobs counts every job sent to Bench by either road, so each wait looks for one more capture
  // file than the last.
  std::size_t jobs = 0;
  // The first two rounds run but are not recorded, so start-up costs stay out of the figures; 20
  // runs means 22 rounds.
  for (int i = 0; i < runs + 2; ++i) {  // two warm-up rounds
    const bool counted = i >= 2;
    auto start = Clock::now();
    if (!print(to_spooler)) return std::fprintf(stderr, "cups_print_raw failed\n"), 1;
    double call = millis(start, Clock::now());
    // Arrival is timed from the same start as the call, so it includes the call's own time.
    double arrived = wait_for_job(captures, ++jobs, start);
    if (counted) ours.push_back(arrived), ours_call.push_back(call);

    start = Clock::now();
    if (std::system(lp_alone.c_str()) != 0) return std::fprintf(stderr, "lp failed\n"), 1;
    call = millis(start, Clock::now());
    arrived = wait_for_job(captures, ++jobs, start);
    if (counted) alone.push_back(arrived), alone_call.push_back(call);

    // Clearing the printer before each USB print makes the comparison below see only this ticket.
    printer.clear();
    start = Clock::now();
    if (auto printed = print(to_usb); !printed)
      return std::fprintf(stderr, "USB road: %s\n", printed.error().c_str()), 1;
    call = millis(start, Clock::now());
    // The USB road is checked byte for byte against the ticket. Its arrival time is the printer's
    // timestamp of the last byte, not a capture file.
    if (printer.received() != ticket) return std::fprintf(stderr, "USB road: the printer got other bytes\n"), 1;
    if (counted) usb.push_back(millis(start, printer.last_byte_at())), usb_call.push_back(call);

    // The USB road's parts on their own: the three queue tools, then the writer.
    start = Clock::now();
    (void)std::system(pause_tools.c_str());
    if (counted) tools.push_back(millis(start, Clock::now()));
    // The writer is called directly with the printer's URI, without the queue tools that precede
    // it on the USB road.
    start = Clock::now();
    if (!environment.roads.direct_writer(cups::usb_direct::testing::EmulatedPrinter::kUri, ticket))
      return std::fprintf(stderr, "direct writer failed\n"), 1;
    if (counted) writer.push_back(millis(start, Clock::now()));
  }
  std::printf("cups bench: %d runs, 2048-byte ticket, private cupsd, emulated USB printer\n", runs);
  report("cups_print_raw, lp road", ours_call, ours);
  report("lp alone (sh)", alone_call, alone);
  report("cups_print_raw, USB road", usb_call, usb);
  std::printf("  %-28s median %7.1f ms\n", "cancel+cupsdisable+cupsenable", stats(tools).median);
  std::printf("  %-28s median %7.1f ms (80 ms of it the settle pause before the first attempt)\n",
              "direct writer alone", stats(writer).median);
  // Medians do not add exactly, so this remainder is an estimate and can come out negative.
  std::printf("  USB road beyond its parts (median return - tools - writer): %.1f ms\n",
              stats(usb_call).median - stats(tools).median - stats(writer).median);
  // Both ratios divide by lp alone's median arrival; for example, 13 ms against 10 ms prints 1.30
  // x.
  const double base = stats(alone).median;
  std::printf("  ratio to lp alone (median arrival): lp road %.2f x, USB road %.2f x  (goal <= 1.30 x)\n",
              stats(ours).median / base, stats(usb).median / base);
  return 0;
}
