// Decoding of a 2 KB ticket's usb_print_raw call, as the web view hands it to
// the bridge: the message text is parsed and the arguments extracted, without
// running the command. Prints the median and the 99th percentile.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "shell/app/command_catalogue.h"
#include "shell/bridge/arguments.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::atoi(argv[1]) : 2000;
  // The page sends JSON.stringify({cmd, args}) with the bytes as an array of numbers.
  std::string text = R"({"cmd":"usb_print_raw","args":{"path":"/dev/ttyUSB0","bytes":[)";
  for (int i = 0; i < 2048; ++i) {
    if (i > 0) text += ',';
    text += std::to_string((i * 37 + 11) % 256);
  }
  text += "]}}";
  const auto* spec = kuvari::shell::find_command("usb_print_raw");
  if (spec == nullptr) return std::puts("usb_print_raw is not in the command table"), 1;

  std::vector<double> micros;
  micros.reserve(runs);
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    auto call = kuvari::Json::parse(text, nullptr, false);
    kuvari::shell::InvokePayload payload = call["args"];
    auto args = kuvari::shell::extract_arguments(*spec, payload);
    const auto end = Clock::now();
    if (!args) return std::printf("decoding failed: %s\n", args.error().c_str()), 1;
    micros.push_back(std::chrono::duration<double, std::micro>(end - start).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("usb_print_raw of a 2 KB ticket (%zu bytes of message text), parse + argument decoding, %d runs:\n",
              text.size(), runs);
  std::printf("  median %.3f ms, p99 %.3f ms  (goal <= 1 ms)\n", micros[micros.size() / 2] / 1000.0,
              micros[micros.size() * 99 / 100] / 1000.0);
}
