/*
 * Table-driven tests for the port heuristics: Bluetooth detection, printer keyword matching, label
 * choice, ranking, sorting and de-duplication. Each loop streams its inputs into the failure
 * message, so a broken row can be identified. The rows pin down edge cases that substring matching
 * makes easy to break, such as exact name equality, keywords forming across the join, and the
 * fallbacks used when a path has no usable file name.
 */
#include "printing/serial/port_classification.h"

#include <gtest/gtest.h>

namespace kuvari::printing::serial {
namespace {

TEST(BluetoothSerialPath, MarkersInPathOrName) {
  struct Case {
    const char* path;
    const char* name;
    bool expected;
  };
  // "Bluetooth Serial 2" fails the exact-name rule, and "cu.BTX" has no "bt-" hyphen or
  // "bluetooth" marker, so both are negatives.
  for (auto [path, name, expected] : std::initializer_list<Case>{
           {"/dev/cu.Bluetooth-Incoming-Port", "", true},
           {"/dev/cu.BT-Printer58", "", true},
           {"/dev/tty.bt-x", "", true},
           {"/dev/tty.Bluetooth-Modem", "", true},
           {"/dev/cu.BTHModem3", "", true},
           {"/dev/cu.usbserial-1410", "Bluetooth Serial", true},
           {"/dev/cu.usbserial-1410", "my Incoming-Port", true},
           {"/dev/cu.usbserial-1410", "Bluetooth Serial 2", false},
           {"/dev/cu.usbserial-1410", "", false},
           {"/dev/cu.BTX", "", false},
       }) {
    EXPECT_EQ(is_bluetooth_serial_path(path, name), expected) << path << " / " << name;
  }
}

TEST(LooksLikePrinter, JoinsBothTextsBeforeMatching) {
  EXPECT_TRUE(looks_like_printer("Thermal", ""));
  // "ttyusb" matches only because the path is lower-cased before matching.
  EXPECT_TRUE(looks_like_printer("", "/dev/ttyUSB0"));
  EXPECT_TRUE(looks_like_printer("EPSON TM", "x"));
  EXPECT_FALSE(looks_like_printer("l", "p"));  // the joining space keeps "lp" from forming
  EXPECT_FALSE(looks_like_printer("Gadget", "/x/ttyS1"));
  EXPECT_FALSE(looks_like_printer("debug", "console"));
}

TEST(FriendlyUsbName, RulesInOrder) {
  struct Case {
    const char* path;
    const char* hint;
    const char* expected;
  };
  // "cu.CH340" contains "ch34" once lowered and takes the adapter label. "cu.usbtty123" gets the
  // printer label from the "usb" in its path, not from the hint "Widget".
  for (auto [path, hint, expected] : std::initializer_list<Case>{
           {"/dev/cu.usbserial-1410", "x", "Adaptador USB-serial (cu.usbserial-1410)"},
           {"/dev/cu.wchusbserial1420", "x", "Adaptador USB-serial (cu.wchusbserial1420)"},
           {"/dev/cu.CH340", "x", "Adaptador USB-serial (cu.CH340)"},
           {"/dev/cu.usbmodem14101", "x", "USB modem/serial (cu.usbmodem14101)"},
           {"/dev/cu.SLAB_USBtoUART", "x", "USB UART SiLabs (cu.SLAB_USBtoUART)"},
           {"/dev/cu.cp2102", "x", "USB UART SiLabs (cu.cp2102)"},
           {"/dev/cu.FTDI-Serial", "x", "USB UART FTDI (cu.FTDI-Serial)"},
           {"/dev/cu.ft-other", "x", "x"},  // "ft" alone is not enough
           {"/dev/cu.usbtty123", "Widget", "Impressora USB (cu.usbtty123)"},
           {"/x/ttyS1", "POS-80", "Impressora USB (ttyS1)"},
           {"/x/ttyS1", "Gadget", "Gadget"},
           {"/x/ttyS1", "ttyS1", "USB serial (ttyS1)"},
           {"/x/ttyS1", "/x/ttyS1", "USB serial (ttyS1)"},
           {"/x/ttyS1", "", "USB serial (ttyS1)"},
           {"/x/ttyS1/", "Gadget", "Gadget"},
           {"/x/..", "Gadget", "USB serial (Gadget)"},  // no file name: the hint is the base
           {"/x/\xff\xfe", "Gadget", "USB serial (Gadget)"},
       }) {
    // For "/x/.." and the invalid UTF-8 path, the hint becomes the base. The hint then equals the
    // base, so the generic label wraps it.
    EXPECT_EQ(friendly_usb_name(path, hint), expected) << path << " / " << hint;
  }
}

TEST(PortRank, TypeThenPrinterLikeNames) {
  struct Case {
    SerialPort port;
    int expected;
  };
  // The "Serial" row ranks 1 only because its name contains "usb", a printer keyword. "USB · Acme
  // Gadget" ranks 2 because the type starts with "USB".
  for (const auto& [port, expected] : std::initializer_list<Case>{
           {{"/dev/usb/lp0", "Impressora USB (/dev/usb/lp0)", "USB LP"}, 0},
           {{"/dev/cu.x", "Gadget", "USB serial (macOS)"}, 1},
           {{"/dev/cu.debug-console", "USB serial (cu.debug-console)", "Serial"}, 1},
           {{"/x/ttyS1", "Gadget", "USB · Acme Gadget"}, 2},
           {{"/x/ttyS1", "Gadget", "PCI"}, 3},
           {{"/x/ttyS1", "Gadget", "Serial"}, 3},
       }) {
    EXPECT_EQ(port_rank(port), expected) << port.name << " / " << port.port_type;
  }
}

TEST(SortPorts, RankThenLowerCasedNameStable) {
  // Ranks: lp1 is 0, the four macOS ports are 1, "USB · Other" is 2 and the PCI port is 3. Within
  // rank 1, the lower-cased names sort as "a", "a", "ab", "b".
  std::vector<SerialPort> ports = {
      {"/x/1", "Gadget", "PCI"},           {"/x/2", "b", "USB serial (macOS)"},
      {"/x/3", "A", "USB serial (macOS)"}, {"/x/4", "ab", "USB serial (macOS)"},
      {"/x/5", "a", "USB serial (macOS)"},  // equal to "A" once lower-cased: keeps insertion order
      {"/x/6", "Other", "USB · Other"},    {"/dev/usb/lp1", "Impressora USB (/dev/usb/lp1)", "USB LP"},
  };
  sort_ports(ports);
  std::vector<std::string> order;
  for (const auto& p : ports) order.push_back(p.path);
  EXPECT_EQ(order, (std::vector<std::string>{"/dev/usb/lp1", "/x/3", "/x/5", "/x/4", "/x/2", "/x/6", "/x/1"}));
}

TEST(PushUnique, FirstPortForAPathWins) {
  std::vector<SerialPort> ports;
  push_unique(ports, {"/dev/cu.a", "first", "USB serial (macOS)"});
  push_unique(ports, {"/dev/cu.a", "second", "USB · X"});
  // This path differs from the first only by case, so it is kept as a separate entry.
  push_unique(ports, {"/dev/cu.A", "other case", "USB · X"});
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_EQ(ports[0].name, "first");
  // Checks the JSON key names, including the camel-cased portType, and that the middle dot in the
  // type comes out unescaped.
  EXPECT_EQ(to_json(ports[1]).dump(), R"({"path":"/dev/cu.A","name":"other case","portType":"USB · X"})");
}

}  // namespace
}  // namespace kuvari::printing::serial
