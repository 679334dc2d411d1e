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
    auto written = write_direct(**bus, testing::EmulatedPrinter::kUri, ticket, [](auto) {});
    ASSERT_TRUE(written) << written.error();
  }
  EXPECT_EQ(printer.received(), ticket);
  EXPECT_GE(printer.string_reads(), 3);  // manufacturer, product and serial were read from the device
  EXPECT_EQ(printer.claimed(), 0);       // released before closing
}

}  // namespace
}  // namespace kuvari::printing::cups::usb_direct
