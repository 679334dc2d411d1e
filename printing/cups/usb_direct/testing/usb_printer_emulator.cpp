// The emulated USB receipt printer as a process of its own, for runs of the real
// app under libumockdev-preload: prints "ready <testbed folder>", then answers
// one command a line on standard input with "ok" or "error <why>":
//   unplug | plug           the cable pulled out or put back
//   dump <file>             every byte printed so far written to <file>
// The app is started with UMOCKDEV_DIR=<testbed folder> and
// LD_PRELOAD=libumockdev-preload.so.0; its CUPS queue's device URI is
// usb://GEZHI/micro-printer?serial=0123.
#include <fstream>
#include <iostream>
#include <string>

#include "printing/cups/usb_direct/testing/emulated_printer.h"

using kuvari::printing::cups::usb_direct::testing::EmulatedPrinter;

namespace {

std::string dump(const EmulatedPrinter& printer, const std::string& file) {
  const auto bytes = printer.received();
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? std::string{} : "could not write " + file;
}

}  // namespace

int main() {
  EmulatedPrinter printer;
  if (!printer.setup_error().empty()) {
    std::cout << "error " << printer.setup_error() << std::endl;
    return 1;
  }
  std::cout << "ready " << printer.testbed_dir() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
    std::string why;
    if (line == "unplug")
      why = printer.unplug();
    else if (line == "plug")
      why = printer.plug();
    else if (line.starts_with("dump "))
      why = dump(printer, line.substr(5));
    else
      why = "unknown command: " + line;
    std::cout << (why.empty() ? "ok" : "error " + why) << std::endl;
  }
  return 0;
}
