// The real libusb calls of the direct writer against an emulated USB receipt
// printer. Runs under umockdev-wrapper.
#include <gtest/gtest.h>

#include <vector>

#include "printing/cups/usb_direct/direct_writer.h"
#include "printing/cups/usb_direct/libusb_bus.h"
#include "printing/cups/usb_direct/testing/emulated_printer.h"

namespace kuvari::printing::cups::usb_direct {
namespace {

TEST(LibusbUnderUmockdev, WritesTicketToEmulatedPrinterClassDevice) {
  testing::EmulatedPrinter printer;
  ASSERT_EQ(printer.setup_error(), "");

  std::vector<std::uint8_t> ticket(150);
  for (std::size_t i = 0; i < ticket.size(); ++i) ticket[i] = static_cast<std::uint8_t>(i * 13 + 1);
  {
    auto bus = open_libusb_bus();
    ASSERT_TRUE(bus) << usb_error_text(bus.error());
    printing::SilentPrinters silent;
    auto written = write_direct(
        **bus, testing::EmulatedPrinter::kUri, ticket, [](auto) {}, silent);
    ASSERT_TRUE(written) << written.error();
    // It gave no status answer: the second ticket does not ask again.
    ASSERT_TRUE(write_direct(
        **bus, testing::EmulatedPrinter::kUri, ticket, [](auto) {}, silent));
    EXPECT_EQ(printer.status_requests(), 4);  // one request of the four queries
  }
  std::vector<std::uint8_t> twice = ticket;
  twice.insert(twice.end(), ticket.begin(), ticket.end());
  EXPECT_EQ(printer.received(), twice);
  EXPECT_GE(printer.string_reads(), 3);  // manufacturer, product and serial were read from the device
  EXPECT_EQ(printer.claimed(), 0);       // released before closing
}

TEST(LibusbUnderUmockdev, ReadsThePrinterStatusOverBulkIn) {
  testing::EmulatedPrinter printer;
  ASSERT_EQ(printer.setup_error(), "");
  auto bus = open_libusb_bus();
  ASSERT_TRUE(bus) << usb_error_text(bus.error());
  const std::vector<std::uint8_t> ticket{0x1b, 0x40, 'o', 'k', 0x0a};
  printing::SilentPrinters silent;

  printer.answer_status({0x12, 0x12, 0x12, 0x72});  // paper end
  auto refused = write_direct(
      **bus, testing::EmulatedPrinter::kUri, ticket, [](auto) {}, silent);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "Impressora sem papel. Troque a bobina e tente de novo.");
  EXPECT_TRUE(printer.received().empty());

  printer.answer_status({0x12, 0x12, 0x12, 0x1e});  // near the end: printed
  auto printed = write_direct(
      **bus, testing::EmulatedPrinter::kUri, ticket, [](auto) {}, silent);
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(printer.received(), ticket);
  EXPECT_EQ(printer.status_requests(), 4 * 3);  // before the refused one, before and after the printed one
}

// Each print lists the bus anew: a printer unplugged is not found, and once
// plugged back it prints without the app noticing anything in between.
TEST(LibusbUnderUmockdev, FindsThePrinterAgainOncePluggedBack) {
  testing::EmulatedPrinter printer;
  ASSERT_EQ(printer.setup_error(), "");
  const std::vector<std::uint8_t> ticket{0x1b, 0x40, 'o', 'k', 0x0a};
  printing::SilentPrinters silent;
  auto print = [&] {
    auto bus = open_libusb_bus();
    if (!bus) return Result<void>(fail(usb_error_text(bus.error())));
    return write_direct(
        **bus, testing::EmulatedPrinter::kUri, ticket, [](auto) {}, silent);
  };

  ASSERT_EQ(printer.unplug(), "");
  EXPECT_FALSE(printer.plugged());
  EXPECT_EQ(printer.unplug(), "the printer is not plugged in");
  auto missing = print();
  ASSERT_FALSE(missing);
  EXPECT_TRUE(
      missing.error().starts_with("Impressora USB 'usb://GEZHI/micro-printer?serial=0123' não encontrada via libusb."))
      << missing.error();
  EXPECT_TRUE(printer.received().empty());

  ASSERT_EQ(printer.plug(), "");
  EXPECT_TRUE(printer.plugged());
  auto printed = print();
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_EQ(printer.received(), ticket);
  EXPECT_EQ(printer.claimed(), 0);
}

}  // namespace
}  // namespace kuvari::printing::cups::usb_direct
