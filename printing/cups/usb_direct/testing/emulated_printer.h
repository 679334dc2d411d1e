#pragma once
// An emulated USB receipt printer for code that runs under umockdev-wrapper:
// umockdev supplies the sysfs device and its descriptors (GEZHI
// micro-printer, serial 0123, 28e9:0289, one Printer-class interface with
// bulk OUT 0x01 and bulk IN 0x82), and a usbdevfs ioctl handler answers
// capabilities, string descriptors, claim and release, halt clearing, bulk
// OUT URBs and bulk IN URBs: DLE EOT status requests are answered as
// configured (or never, like a printer without status). The handler runs on
// umockdev's own thread.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kuvari::printing::cups::usb_direct::testing {

class EmulatedPrinter {
 public:
  static constexpr const char* kUri = "usb://GEZHI/micro-printer?serial=0123";

  EmulatedPrinter();
  ~EmulatedPrinter();
  EmulatedPrinter(const EmulatedPrinter&) = delete;
  EmulatedPrinter& operator=(const EmulatedPrinter&) = delete;

  // Empty when the device is ready; otherwise why it could not be set up.
  const std::string& setup_error() const;

  std::vector<std::uint8_t> received() const;
  std::chrono::steady_clock::time_point last_byte_at() const;
  int claimed() const;
  int string_reads() const;
  // The bytes answered to DLE EOT 1…4; empty: no answer (reads fail).
  // Counts every DLE EOT query received.
  void answer_status(std::vector<std::uint8_t> per_query);
  int status_requests() const;
  void clear();

  // The cable pulled out: the device leaves sysfs and its node goes (no uevent:
  // libusb lists the bus again at each init); plug() brings both back. Empty, or why it failed.
  std::string unplug();
  std::string plug();
  bool plugged() const;
  // The testbed folder ($UMOCKDEV_DIR) that another process, preloaded with
  // libumockdev-preload, must be given to see this printer.
  std::string testbed_dir() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace kuvari::printing::cups::usb_direct::testing
