// Time from cups_print_raw to the bytes arriving at the capturing backend of a
// private cupsd, for a 2 KB ticket through the lp road, beside `lp` alone
// started from the shell on the same file.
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

namespace fs = std::filesystem;
namespace cups = kuvari::printing::cups;
using Clock = std::chrono::steady_clock;

namespace {

std::size_t captured_count(const fs::path& dir) {
  std::size_t n = 0;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(dir, ec))
    if (entry.path().extension() == ".bin") ++n;
  return n;
}

// Milliseconds from `start` until the backend has written job number `expected`.
double wait_for_job(const fs::path& dir, std::size_t expected, Clock::time_point start) {
  const auto deadline = start + std::chrono::seconds(20);
  while (captured_count(dir) < expected && Clock::now() < deadline) std::this_thread::sleep_for(std::chrono::microseconds(200));
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
  double median, p90, mean;
};

Stats stats(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  double sum = 0;
  for (double v : values) sum += v;
  return {values[values.size() / 2], values[(values.size() * 9) / 10 < values.size() ? (values.size() * 9) / 10 : values.size() - 1],
          sum / static_cast<double>(values.size())};
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 20;
  kuvari::testing_support::TempHome home;
  cups::testing::PrivateCupsd cupsd;
  if (!cupsd.start_error().empty()) return std::fprintf(stderr, "%s\n", cupsd.start_error().c_str()), 1;
  const auto ppd = cups::testing::fixture_dir() / "receipt-XP-80.ppd";
  if (cups::testing::run("lpadmin", {"-p", "Bench", "-E", "-v", "capture:/bench", "-P", ppd.string()}).exit_code != 0)
    return std::fprintf(stderr, "lpadmin failed\n"), 1;

  std::vector<std::uint8_t> ticket(2048);
  for (std::size_t i = 0; i < ticket.size(); ++i) ticket[i] = static_cast<std::uint8_t>(i * 31 + 7);
  const fs::path file = home.root() / "ticket.bin";
  std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(ticket.data()), static_cast<std::streamsize>(ticket.size()));
  const std::string lp_alone =
      "lp -d Bench -o raw -o document-format=application/vnd.cups-raw '" + file.string() + "' >/dev/null";

  cups::CupsPaths paths = cups::default_cups_paths();
  paths.ppd_dir = cupsd.ppd_dir();
  cups::CupsPrinterState state;
  kuvari::shell::CommandRegistry registry;
  cups::register_cups_commands(registry, state, cups::CupsEnvironment{cups::RawPrintRoads{paths, {}}, ""});
  const auto& print = *registry.find("cups_print_raw");
  kuvari::shell::CommandArgs args;
  args.set("queue", std::string("Bench"));
  args.set("bytes", ticket);

  const fs::path captures = cupsd.root() / "captures";
  std::vector<double> ours, alone, ours_call, alone_call;
  std::size_t jobs = 0;
  for (int i = 0; i < runs + 2; ++i) {  // two warm-up rounds
    auto start = Clock::now();
    if (!print(args)) return std::fprintf(stderr, "cups_print_raw failed\n"), 1;
    double call = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    double arrived = wait_for_job(captures, ++jobs, start);
    if (i >= 2) ours.push_back(arrived), ours_call.push_back(call);

    start = Clock::now();
    if (std::system(lp_alone.c_str()) != 0) return std::fprintf(stderr, "lp failed\n"), 1;
    call = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    arrived = wait_for_job(captures, ++jobs, start);
    if (i >= 2) alone.push_back(arrived), alone_call.push_back(call);
  }
  const Stats a = stats(ours), b = stats(alone), ac = stats(ours_call), bc = stats(alone_call);
  std::printf("cups bench: %d runs, 2048-byte ticket, lp road to a private cupsd\n", runs);
  std::printf("  cups_print_raw  returns  median %7.1f ms  p90 %7.1f ms\n", ac.median, ac.p90);
  std::printf("  cups_print_raw  at backend median %7.1f ms  p90 %7.1f ms  mean %7.1f ms\n", a.median, a.p90, a.mean);
  std::printf("  lp alone (sh)   returns  median %7.1f ms  p90 %7.1f ms\n", bc.median, bc.p90);
  std::printf("  lp alone (sh)   at backend median %7.1f ms  p90 %7.1f ms  mean %7.1f ms\n", b.median, b.p90, b.mean);
  std::printf("  ratio (median at backend): %.2f x  (goal <= 1.30 x)\n", a.median / b.median);
  return 0;
}
