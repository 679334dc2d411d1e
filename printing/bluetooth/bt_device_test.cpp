/*
 * Tests the printer keyword scores, the listing order, the conversion of platform device records
 * into BtDevice values, the reading of fixed-size name buffers and every error text. The
 * to_devices and cstr_from_buf functions come from platform_devices.h.
 */
#include "printing/bluetooth/bt_device.h"

#include <gtest/gtest.h>

#include <cstring>

#include "printing/bluetooth/bt_error.h"
#include "printing/bluetooth/platform_devices.h"

namespace kuvari::printing::bluetooth {
namespace {

TEST(PrinterScore, KeywordsCountOnceEachAndOverlapsAllCount) {
  struct Case {
    const char* name;
    int score;
  };
  // "Star TSP143" matches "star " with its trailing space, while "TSP Star" and "Lodestar" do not.
  // "Positivo" matches "pos". "ÉPSON" lowers to "épson", which does not contain "epson".
  for (auto [name, score] :
       std::initializer_list<Case>{{"InnerPrinter", 25},
                                   {"BlueTooth Printer", 25},
                                   {"Gprinter GP-1324D", 35},
                                   {"XP-58IIH", 15},
                                   {"MTP-II", 15},
                                   {"RPP02N", 15},
                                   {"POS58", 15},
                                   {"Star TSP143", 15},
                                   {"Star Micronics", 15},
                                   {"TSP Star", 0},
                                   {"Lodestar", 0},
                                   {"Positivo", 15},
                                   {"printer printer", 15},
                                   {"IMPRESSORA TÉRMICA THERMAL", 15},  // full Unicode lower-casing
                                   {"ÉPSON TM-P20", 0},
                                   {"00-11-22-33-44-55", 0},
                                   {"", 0}}) {
    EXPECT_EQ(printer_score(name), score) << name;
  }
}

// The id is the name, so the ids() lists below read as device names.
BtDevice device(std::string name, int score, bool connected = false, bool reachable = true,
                std::optional<std::int16_t> rssi = std::nullopt) {
  BtDevice d;
  d.id = name;
  d.name = std::move(name);
  d.score = score;
  d.connected = connected;
  d.reachable = reachable;
  d.rssi = rssi;
  return d;
}

std::vector<std::string> ids(const std::vector<BtDevice>& devices) {
  std::vector<std::string> out;
  for (const auto& d : devices) out.push_back(d.id);
  return out;
}

TEST(SortDevices, KeysInOrderThenStable) {
  // Expected order: unreachable "far printer" goes last despite its score of 35. Connected devices
  // come next, first "connected printer" (15), then "headset" (0). Score 35 follows, then the 15s
  // by rssi (-40, -90, none). The 0s follow by lower-cased name: "alph" as a prefix first, "alpha"
  // and "ALPHA" tied in input order, and "beta" last.
  std::vector<BtDevice> devices{
      device("far printer", 35, false, false),
      device("printer 35", 35),
      device("headset", 0, true),
      device("connected printer", 15, true),
      device("weak", 15, false, true, -90),
      device("strong", 15, false, true, -40),
      device("no rssi", 15),
      device("Beta", 0),
      device("alpha", 0),
      device("ALPHA", 0),
      device("alph", 0),
  };
  sort_devices(devices);
  EXPECT_EQ(ids(devices), (std::vector<std::string>{"connected printer", "headset", "printer 35", "strong", "weak",
                                                    "no rssi", "alph", "alpha", "ALPHA", "Beta", "far printer"}));
}

TEST(SortDevices, PairedTakesNoPart) {
  // The two devices are equal on every sort key and differ only in paired, so the input order must
  // survive.
  auto a = device("a", 0);
  auto b = device("a", 0);
  b.id = "b";
  b.paired = true;
  std::vector<BtDevice> devices{a, b};
  sort_devices(devices);
  EXPECT_EQ(ids(devices), (std::vector<std::string>{"a", "b"}));
}

kuvari_bt_device record(const char* address, const char* name, int paired = 0, int connected = 0) {
  // The record starts zeroed and at most size-1 bytes are copied, so both strings stay
  // NUL-terminated even when truncated.
  kuvari_bt_device r{};
  std::strncpy(r.address, address, sizeof r.address - 1);
  std::strncpy(r.name, name, sizeof r.name - 1);
  r.paired = paired;
  r.connected = connected;
  return r;
}

TEST(ToDevices, ConvertsScoresAndOrders) {
  // The test expects the record with an empty address to be dropped, connected=2 to read as true,
  // and the connected "cc-00" to lead. "InnerPrinter" scores 25 and is flagged thermal.
  std::vector<kuvari_bt_device> records{record("aa-00", "Headset"), record("", "ghost"),
                                        record("bb-00", "InnerPrinter", 1, 0), record("cc-00", "cc-00", 0, 2)};
  auto devices = to_devices(records, records.size());
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(to_json(devices[0]).dump(),
            R"({"id":"cc-00","name":"cc-00","paired":false,"connected":true,"rssi":null,"reachable":true,)"
            R"("isLikelyThermal":false,"score":0})");
  EXPECT_EQ(to_json(devices[1]).dump(),
            R"({"id":"bb-00","name":"InnerPrinter","paired":true,"connected":false,"rssi":null,"reachable":true,)"
            R"("isLikelyThermal":true,"score":25})");
  EXPECT_EQ(devices[2].name, "Headset");
}

// 65 records with distinct addresses check that no more than 64 are read and never more than the
// count given.
TEST(ToDevices, ReadsAtMostSixtyFourAndAtMostTheCount) {
  std::vector<kuvari_bt_device> records;
  for (int i = 0; i < 65; ++i) records.push_back(record(("00-00-00-00-00-" + std::to_string(i)).c_str(), "x"));
  EXPECT_EQ(to_devices(records, 65).size(), 64u);
  EXPECT_EQ(to_devices(records, 3).size(), 3u);
  EXPECT_EQ(to_devices(records, 0).size(), 0u);
}

TEST(CstrFromBuf, EndsAtNulOrBufferEndAndReplacesInvalidUtf8) {
  const char with_nul[] = {'a', 'b', '\0', 'c'};
  EXPECT_EQ(cstr_from_buf(with_nul), "ab");
  const char full[] = {'x', 'y', 'z'};
  EXPECT_EQ(cstr_from_buf(full), "xyz");
  // 0xC3 starts a two-byte character with no continuation byte, so it becomes U+FFFD, which is EF
  // BF BD in UTF-8.
  const char cut[] = {'I', 'm', 'p', '\xC3', '\0'};  // a name cut inside a two-byte character
  EXPECT_EQ(cstr_from_buf(cut), "Imp\xEF\xBF\xBD");
}

TEST(BtErrorText, EveryVariant) {
  EXPECT_EQ(BtError::platform("Falha X.").text(), "Falha X.");
  EXPECT_EQ(BtError(BtError::AdapterOff{}).text(), "Bluetooth adapter is powered off");
  EXPECT_EQ(BtError(BtError::DeviceNotFound{}).text(), "Device not found");
  EXPECT_EQ(BtError(BtError::NotConnected{}).text(), "Not connected to a Bluetooth printer");
  EXPECT_EQ(BtError::pairing("Pareie.").text(), "Pairing requires System Settings on this platform: Pareie.");
  EXPECT_EQ(BtError(BtError::Unsupported{}).text(), "Bluetooth is not available on this platform");
}

}  // namespace
}  // namespace kuvari::printing::bluetooth
