/*
 * Checks list_ports against a temporary device tree and a FakePortEnumerator, and then against the
 * machine's real libserialport enumeration. DeviceTree::SetUp fills the tree with names meant to
 * hit each filter of each pass. Its usb() and other() helpers build enumerated entries whose paths
 * point into that tree. list() runs discovery with the tree as dev_root, so the expected lists
 * show which pass kept each port and in what ranked order. The real-machine tests skip themselves
 * when there are no ports or when not run under umockdev.
 */
#include "printing/serial/port_discovery.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "printing/serial/libserialport_enumerator.h"
#include "printing/serial/testing/fake_port_enumerator.h"
#include "printing/serial/testing/temp_dir.h"

namespace kuvari::printing::serial {
namespace {

namespace fs = std::filesystem;
using testing_support::FakePortEnumerator;
using testing_support::TempDir;

// A device folder as a Mac with a few adapters shows it.
class DeviceTree : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dev() / "usb");
    // The tty. twin, the upper-case "CU." name, the name that is not UTF-8 and the Bluetooth names
    // must all be rejected by the folder pass. The ttyS* files can only enter through the
    // enumeration.
    for (const char* name : {"usb/lp0", "usb/lp2", "cu.usbserial-1410", "tty.usbserial-1410", "cu.wchusbserial1420",
                             "cu.SLAB_USBtoUART", "cu.Bluetooth-Incoming-Port", "cu.BT-Printer58", "cu.debug-console",
                             "cu.usbtty123", "cu.usbserial-\xff", "CU.usbserial-9", "ttyS0", "ttyS1", "ttyS2"}) {
      // Empty regular files are enough, because discovery only checks that stat succeeds.
      std::ofstream(dev() / name) << "";
    }
    // A link to a file never created, so stat fails and the folder pass skips it.
    fs::create_symlink(dev() / "gone", dev() / "cu.usbmodem-gone");
  }
  fs::path dev() const { return tmp_.root() / "dev"; }
  std::string at(const char* name) const { return (dev() / name).string(); }

  EnumeratedPort usb(const char* name, std::optional<std::string> manufacturer, std::optional<std::string> product) {
    // Every USB entry shares the same vendor and product ids and has no serial number; only the
    // strings vary.
    return {at(name), PortTransport::usb, 0x1a86, 0x7523, std::nullopt, std::move(manufacturer), std::move(product)};
  }
  EnumeratedPort other(const char* name, PortTransport transport) { return {.path = at(name), .transport = transport}; }

  Result<std::vector<SerialPort>> list(Result<std::vector<EnumeratedPort>> enumerated) const {
    return list_ports(SerialPaths{dev()}, FakePortEnumerator(std::move(enumerated)));
  }

  TempDir tmp_;
};

// cu.usbserial-1410 keeps its folder-pass port type instead of the USB label, so the first pass
// wins the deduplication. cu.debug-console appears with type "Serial", so only the enumeration
// admitted it. cu.vanished has no file, and the Bluetooth names are dropped whatever their
// transport.
TEST_F(DeviceTree, ThreePassesDeduplicatedAndRanked) {
  auto ports = list({{
      usb("cu.usbserial-1410", "QinHeng", "USB Serial"),  // already found in the device folder
      other("cu.BT-Printer58", PortTransport::bluetooth),
      other("cu.Bluetooth-Incoming-Port", PortTransport::unknown),
      other("cu.debug-console", PortTransport::unknown),
      usb("cu.usbtty123", "Acme", "Widget"),
      usb("tty.usbserial-1410", "QinHeng", "USB Serial"),  // the dial-in twin
      usb("cu.vanished", "Acme", "Gone"),
      usb("ttyS1", std::nullopt, "Gadget"),
      usb("ttyS2", "Acme", ""),
      other("ttyS0", PortTransport::pci),
  }});
  ASSERT_TRUE(ports) << ports.error();
  // Order comes from sort_ports. ttyS2's type ends in a space because its product is empty, and
  // ttyS1 has no manufacturer.
  std::vector<SerialPort> expected = {
      {at("usb/lp0"), "Impressora USB (" + at("usb/lp0") + ")", "USB LP"},
      {at("usb/lp2"), "Impressora USB (" + at("usb/lp2") + ")", "USB LP"},
      {at("cu.usbserial-1410"), "Adaptador USB-serial (cu.usbserial-1410)", "USB serial (macOS)"},
      {at("cu.wchusbserial1420"), "Adaptador USB-serial (cu.wchusbserial1420)", "USB serial (macOS)"},
      {at("cu.usbtty123"), "Impressora USB (cu.usbtty123)", "USB · Acme Widget"},
      {at("cu.debug-console"), "USB serial (cu.debug-console)", "Serial"},
      {at("ttyS0"), "USB serial (ttyS0)", "PCI"},
      {at("ttyS2"), "USB serial (ttyS2)", "USB · Acme "},
      {at("cu.SLAB_USBtoUART"), "USB UART SiLabs (cu.SLAB_USBtoUART)", "USB serial (macOS)"},
      {at("ttyS1"), "Gadget", "USB · Gadget"},
  };
  EXPECT_EQ(*ports, expected);
}

TEST_F(DeviceTree, UsbLabelsAndHints) {
  struct Case {
    std::optional<std::string> manufacturer;
    std::optional<std::string> product;
    const char* label;
    const char* name;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"Acme", "Gadget", "USB · Acme Gadget", "Gadget"},
           {std::nullopt, std::nullopt, "USB · USB", "USB serial (ttyS1)"},
           {"", "Gadget", "USB · Gadget", "Gadget"},
           {"Acme", std::nullopt, "USB · Acme USB", "Acme"},
       }) {
    // Rebuilding the folder for each case leaves ttyS1 as the only file, so the list must hold
    // exactly one port.
    fs::remove_all(dev());
    fs::create_directories(dev());
    std::ofstream(dev() / "ttyS1") << "";
    auto ports = list({{usb("ttyS1", c.manufacturer, c.product)}});
    ASSERT_TRUE(ports);
    ASSERT_EQ(ports->size(), 1u);
    EXPECT_EQ(ports->at(0).port_type, c.label);
    EXPECT_EQ(ports->at(0).name, c.name);
  }
}

TEST_F(DeviceTree, EnumerationFailureFailsEvenWithPortsFound) {
  // The tree from SetUp still holds line printers, yet the enumeration's error text is returned
  // alone.
  auto ports = list(fail("Device enumeration failed"));
  ASSERT_FALSE(ports);
  EXPECT_EQ(ports.error(), "Device enumeration failed");
}

TEST_F(DeviceTree, MissingDeviceFolderIsSkipped) {
  // The device folder is missing, so the line-printer and folder passes find nothing. The
  // enumerated ttyS1 still lives in the SetUp tree, so it is listed.
  auto ports = list_ports(SerialPaths{tmp_.root() / "nowhere"}, FakePortEnumerator({{usb("ttyS1", "Acme", "Gadget")}}));
  ASSERT_TRUE(ports);
  ASSERT_EQ(ports->size(), 1u);
  EXPECT_EQ(ports->at(0).path, at("ttyS1"));
}

TEST(RealEnumeration, ListsThisMachinesPorts) {
  const LibserialportEnumerator enumerator;
  auto enumerated = enumerator.list_ports();
  ASSERT_TRUE(enumerated) << enumerated.error();
  // An empty list proves nothing of the reading of a port: say so instead of passing.
  if (enumerated->empty()) GTEST_SKIP() << "this machine has no serial port; EmulatedUsbAdapter covers one";
  // Checks only that libserialport reports absolute paths; the names are checked after discovery.
  for (const auto& port : *enumerated) EXPECT_TRUE(port.path.starts_with("/")) << port.path;
  auto ports = list_ports(SerialPaths{}, enumerator);
  ASSERT_TRUE(ports) << ports.error();
  for (const auto& port : *ports) EXPECT_FALSE(port.name.empty()) << port.path;
}

// Runs under umockdev-run with testing/usb_serial_adapter.umockdev (a CH340
// adapter and a USB line printer); skipped elsewhere.
TEST(EmulatedUsbAdapter, RealEnumerationSeesTheAdapter) {
  // The variable's presence alone marks a umockdev-run environment.
  if (std::getenv("UMOCKDEV_DIR") == nullptr) GTEST_SKIP() << "needs umockdev-run";
  auto ports = list_ports(SerialPaths{}, LibserialportEnumerator());
  ASSERT_TRUE(ports) << ports.error();
  // The emulated line printer comes from the first pass, and the adapter from the enumeration with
  // a full USB label.
  EXPECT_EQ(*ports, (std::vector<SerialPort>{
                        {"/dev/usb/lp0", "Impressora USB (/dev/usb/lp0)", "USB LP"},
                        {"/dev/ttyUSB0", "Impressora USB (ttyUSB0)", "USB · QinHeng Electronics USB Serial"},
                    }));
}

}  // namespace
}  // namespace kuvari::printing::serial
