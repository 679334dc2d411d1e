/*
 * Drives the C functions of kuvari_bt.h against a FakeFramework to check address matching, the
 * order in which RFCOMM channels are tried, baseband and SDP outcomes, chunked writes, status
 * requests, scanning, pairing and the worker thread. Each PlatformLayer test installs its own fake
 * with short timings in SetUp and a fresh one in TearDown, and installing closes the current
 * channel, stops the inquiry and forgets the discovered list, so no test sees another's devices or
 * connection. Results that depend on framework callbacks are checked only after drain_worker,
 * because those callbacks run on the worker. The last tests use their own framework or a bare
 * RunLoop to show that a throwing callback is logged and the rest still run.
 */
#include "printing/bluetooth/platform/kuvari_bt.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <numeric>
#include <stdexcept>
#include <thread>

#include "printing/bluetooth/platform/address.h"
#include "printing/bluetooth/platform/platform_layer.h"
#include "printing/bluetooth/platform/service_channels.h"
#include "printing/bluetooth/platform/testing/fake_framework.h"

namespace kuvari::printing::bluetooth::platform {
namespace {

using testing::ChannelAnswer;
using ::testing::ElementsAre;
using testing::FakeDevice;
using testing::FakeFramework;

// Short waits keep the suite fast; the logic is the same.
Timings short_timings() {
  // The channel tests depend on these values: rfcomm_open_wait of 0.1 s is shorter than the 150 ms
  // a fake channel promises in AChannelWhoseOpenPromisedAnOutcomeIsNeverLeftForTheNext.
  Timings t;
  t.slice = Seconds(0.005);
  t.worker_slice = Seconds(0.05);
  t.baseband_wait = Seconds(0.1);
  t.sdp_wait = Seconds(0.1);
  t.rfcomm_open_wait = Seconds(0.1);
  t.rfcomm_outcome_grace = Seconds(0.05);
  return t;
}

// The class-ID list attribute is added only when classes are given, so cases built without classes
// exercise records that lack that attribute entirely.
ServiceRecord service(std::optional<std::string> name, std::optional<std::uint8_t> channel,
                      std::vector<Uuid> classes = {}) {
  ServiceRecord record{std::move(name), channel, {}};
  DataElement list;
  for (auto uuid : classes) list.elements.push_back(DataElement{uuid, {}});
  if (!classes.empty()) record.attributes.emplace(kServiceClassIdListAttribute, std::move(list));
  return record;
}

// Lets the worker run what the framework has posted so far.
void drain_worker() {
  kuvari_bt_run_on_worker([](void*) { return 0; }, nullptr);
}

std::string connected_address() {
  char buffer[32] = "junk";
  if (kuvari_bt_connected_address(buffer, sizeof buffer) != 0) return "<none:" + std::string(buffer) + ">";
  return buffer;
}

class PlatformLayer : public ::testing::Test {
 protected:
  void SetUp() override { install_framework(fake_, short_timings()); }
  // A fresh fake rather than fake_, so the channel this test opened is closed and its devices are
  // gone before the next test starts.
  void TearDown() override { install_framework(std::make_shared<FakeFramework>(), short_timings()); }

  // add() without a third argument makes a paired device; with channel 1 accepting, a connect to
  // it succeeds on the first channel it tries.
  std::shared_ptr<FakeDevice> printer(const char* address = "00-11-22-AA-BB-CC") {
    auto device = fake_->add(address, "InnerPrinter");
    device->spp_record = service("Serial Port", 1, {kSerialPortUuid});
    device->answers[1] = ChannelAnswer::accept;
    return device;
  }

  // Shared with the installed layer, so a test can change a device's behaviour after installation
  // and the next call sees it.
  std::shared_ptr<FakeFramework> fake_ = std::make_shared<FakeFramework>();
};

TEST_F(PlatformLayer, AddressFormsFindTheSameDevice) {
  auto device = printer();
  for (bool resolves : {true, false}) {  // the framework's lookup, then the paired-list search
    fake_->lookup_resolves = resolves;
    // Dashes, lower-case colons and mixed case all normalise to the same dashed upper-case form
    // that connected_address reports.
    for (const char* address : {"00-11-22-AA-BB-CC", "00:11:22:aa:bb:cc", "00-11-22-aa-BB-cc"}) {
      EXPECT_EQ(kuvari_bt_connect(address), 0) << address << " resolves=" << resolves;
      EXPECT_EQ(connected_address(), "00-11-22-AA-BB-CC");
    }
  }
  // The last address is a prefix of the real one and is still not found, so a partial address
  // never matches.
  for (const char* address : {"", "00-11-22-AA-BB-CD", "00:11:22:aa:bb"}) EXPECT_EQ(kuvari_bt_connect(address), -1);
  EXPECT_EQ(kuvari_bt_connect(nullptr), -1);
}

TEST_F(PlatformLayer, AddressesAreComparedOnTheirFirst31Bytes) {
  EXPECT_EQ(normalise_address("aa:bb"), "AA-BB");
  // Upper-cases, turns colons into dashes and cuts to 31 bytes, the room left in
  // kuvari_bt_device::address after its NUL: 40 'a' become 31 'A'.
  EXPECT_EQ(normalise_address(std::string(40, 'a')), std::string(31, 'A'));
  EXPECT_TRUE(addresses_equal("00:11:22:aa:bb:cc", "00-11-22-AA-BB-CC"));
}

TEST_F(PlatformLayer, UnpairedDeviceFoundByScanIsFoundByAddress) {
  // Unpaired and with lookup disabled, the device is in neither the paired list nor the
  // framework's lookup, so only the discovered list can find it.
  auto device = fake_->add("AA-AA-AA-AA-AA-01", "Scanned printer", false);
  device->answers[1] = ChannelAnswer::accept;
  fake_->lookup_resolves = false;
  EXPECT_EQ(kuvari_bt_connect("aa:aa:aa:aa:aa:01"), -1);
  fake_->set_in_range({device});
  ASSERT_EQ(kuvari_bt_scan_start(), 0);
  // The inquiry's found-device report runs on the worker; only after it has run is the device in
  // the discovered list.
  drain_worker();
  EXPECT_EQ(kuvari_bt_connect("aa:aa:aa:aa:aa:01"), 0);
}

TEST_F(PlatformLayer, ChannelCandidatesTriedInOrderAtMostThree) {
  struct Case {
    const char* label;
    std::optional<ServiceRecord> spp;
    std::vector<ServiceRecord> services;
    std::vector<std::uint8_t> tried;
    ChannelFallback fallback = ChannelFallback::always;
  };
  constexpr auto read = ChannelFallback::without_record_channel;  // records read from the device itself
  // Traces: "spp on 6" tries 6, then fallbacks 1 and 2 up to kMaxChannelsTried; "spp on 1" tries 1
  // once, then 2 and 3; a record with SPP in its class list ranks above a name match; channel 0 is
  // skipped; in the read cases fallbacks are used only when no record gives a usable channel.
  const std::vector<Case> cases{
      {"spp on 6", service("SPP", 6, {kSerialPortUuid}), {service("SPP", 6, {kSerialPortUuid})}, {6, 1, 2}},
      {"spp on 1", service("SPP", 1, {kSerialPortUuid}), {service("SPP", 1, {kSerialPortUuid})}, {1, 2, 3}},
      {"no rfcomm service", std::nullopt, {service("Audio", std::nullopt)}, {1, 2, 3}},
      {"printer before headset", std::nullopt, {service("Headset", 5), service("Printer", 4)}, {4, 5, 1}},
      {"class list before name",
       std::nullopt,
       {service("Headset", 7), service(std::nullopt, 9, {Uuid::from16(0x1108), kSerialPortUuid})},
       {9, 7, 1}},
      {"channel 0 never tried", service("SPP", 0, {kSerialPortUuid}), {service("Other", 0)}, {1, 2, 3}},
      {"read: spp on 6 alone", service("SPP", 6, {kSerialPortUuid}), {service("SPP", 6, {kSerialPortUuid})}, {6}, read},
      {"read: printer, then headset", std::nullopt, {service("Headset", 5), service("Printer", 4)}, {4, 5}, read},
      {"read: no rfcomm service", std::nullopt, {service("Audio", std::nullopt)}, {1, 2, 3}, read},
      {"read: only channel 0", service("SPP", 0, {kSerialPortUuid}), {service("SPP", 0)}, {1, 2, 3}, read},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    // A new address per case gives each case a fresh device with its own attempt record; one digit
    // is enough for the ten cases.
    auto device = fake_->add("00-00-00-00-00-0" + std::to_string(i), "Device");
    device->spp_record = c.spp;
    device->service_list = c.services;
    device->fallback = c.fallback;
    // No channel has an answer set, so every case tries all its candidates and ends in -3 with
    // nothing current.
    EXPECT_EQ(kuvari_bt_connect(device->address_string().c_str()), -3) << c.label;
    EXPECT_EQ(device->attempts(), c.tried) << c.label;
    EXPECT_EQ(kuvari_bt_is_connected(), 0) << c.label;
  }
}

TEST_F(PlatformLayer, SppFoundInNestedClassList) {
  DataElement nested;
  // SPP sits two sequences deep here, so the search has to descend into nested elements to find
  // it.
  nested.elements.push_back(DataElement{std::nullopt, {DataElement{Uuid::from16(0x1200), {}}}});
  nested.elements.push_back(DataElement{std::nullopt, {DataElement{std::nullopt, {DataElement{kSerialPortUuid, {}}}}}});
  EXPECT_TRUE(uuid_array_contains_spp(nested));
  DataElement other;
  other.elements.push_back(DataElement{Uuid::from16(0x1108), {}});
  EXPECT_FALSE(uuid_array_contains_spp(other));
  // Both the short "0x" form and the full 128-bit form parse to the same UUID; a two-digit value
  // gives no UUID.
  EXPECT_EQ(Uuid::parse("0x1101"), kSerialPortUuid);
  EXPECT_EQ(Uuid::parse("00001101-0000-1000-8000-00805F9B34FB"), kSerialPortUuid);
  EXPECT_EQ(Uuid::parse("0x11"), std::nullopt);
}

TEST_F(PlatformLayer, OpensTheFirstChannelThatAnswersAndClosesTheOthers) {
  auto device = fake_->add("00-00-00-00-00-01", "Printer");
  device->spp_record = service("SPP", 6, {kSerialPortUuid});
  // Channel 6 stays silent until the per-channel wait ends, the call for 1 fails before any
  // channel object exists, and 2 accepts: so only two channel objects are recorded, the silent one
  // and the open one.
  device->answers = {{6, ChannelAnswer::silent}, {1, ChannelAnswer::call_fails}, {2, ChannelAnswer::accept}};
  EXPECT_EQ(kuvari_bt_connect("00-00-00-00-00-01"), 0);
  EXPECT_THAT(device->attempts(), ElementsAre(6, 1, 2));
  auto channels = device->channels();
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_TRUE(channels[0]->closed_by_layer());  // the silent one, after its wait
  EXPECT_TRUE(channels[1]->is_open());
  EXPECT_EQ(kuvari_bt_is_connected(), 1);
}

TEST_F(PlatformLayer, AChannelWhoseOpenPromisedAnOutcomeIsNeverLeftForTheNext) {
  auto device = fake_->add("00-00-00-00-00-01", "Printer");
  device->answers = {{1, ChannelAnswer::silent}, {2, ChannelAnswer::accept}};
  device->completes_within = std::chrono::milliseconds(150);  // past the layer's own 0.1 s per channel
  // Channel 1 promised its outcome within 150 ms, longer than the layer's 0.1 s per channel; it
  // stays silent, is closed, and the connect ends with -3 without trying channel 2.
  EXPECT_EQ(kuvari_bt_connect("00-00-00-00-00-01"), -3);
  EXPECT_THAT(device->attempts(), ElementsAre(1)) << "channel 2 would have paged beside it";
  ASSERT_EQ(device->channels().size(), 1u);
  EXPECT_TRUE(device->channels()[0]->closed_by_layer());
  EXPECT_EQ(kuvari_bt_is_connected(), 0);
}

TEST_F(PlatformLayer, BasebandOutcomes) {
  struct Case {
    const char* label;
    bool connected_before;
    IoStatus result;
    bool link_on_open;
    int expected;
  };
  // With a baseband link already present, open_connection is never called, whatever its result;
  // success counts even before the link is up, busy counts only if the link came up, and error or
  // a linkless busy gives -2.
  const std::vector<Case> cases{
      {"already linked", true, IoStatus::error, false, 0},
      {"success", false, IoStatus::success, true, 0},
      {"success but slow link continues", false, IoStatus::success, false, 0},
      {"busy and linked", false, IoStatus::busy, true, 0},
      {"busy without link", false, IoStatus::busy, false, -2},
      {"error", false, IoStatus::error, false, -2},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto& c = cases[i];
    auto device = printer(("00-00-00-00-01-0" + std::to_string(i)).c_str());
    device->set_connected(c.connected_before);
    device->open_connection_result = c.result;
    device->link_on_open = c.link_on_open;
    EXPECT_EQ(kuvari_bt_connect(device->address_string().c_str()), c.expected) << c.label;
    EXPECT_EQ(device->open_connection_calls(), c.connected_before ? 0 : 1) << c.label;
  }
}

TEST_F(PlatformLayer, SdpFallsBackToFullQueryAndNeverBlocksTheConnect) {
  auto device = printer();
  // The filtered query fails, so a second query follows; that one never completes, yet the connect
  // still succeeds within sdp_wait through printer()'s channel 1.
  device->sdp_filtered_result = IoStatus::error;
  device->sdp_completes = false;  // times out
  EXPECT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  EXPECT_THAT(device->sdp_queries(), ElementsAre(1, 0));
}

TEST_F(PlatformLayer, ReconnectClosesTheOldChannel) {
  auto device = printer();
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  // Connecting again to the same device opens a new channel rather than reusing the first, and
  // closes the first one.
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  auto channels = device->channels();
  ASSERT_EQ(channels.size(), 2u);
  EXPECT_TRUE(channels[0]->closed_by_layer());
  EXPECT_FALSE(channels[0]->is_open());
  EXPECT_TRUE(channels[1]->is_open());
}

TEST_F(PlatformLayer, FailedConnectLeavesNoChannel) {
  auto device = printer();
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  // Channel 1 now refuses, so the second connect fails; afterwards nothing is current, not even
  // the first, still-working channel.
  device->answers[1] = ChannelAnswer::refuse;
  EXPECT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), -3);
  EXPECT_EQ(kuvari_bt_is_connected(), 0);
  EXPECT_EQ(connected_address(), "<none:>");
}

TEST_F(PlatformLayer, WritesGoOutIn512ByteChunks) {
  auto device = printer();
  std::vector<std::uint8_t> bytes(1300);
  // The bytes wrap past 255, giving a pattern in which a reordered or dropped chunk changes what
  // written() returns.
  std::iota(bytes.begin(), bytes.end(), 0);
  EXPECT_EQ(kuvari_bt_write(bytes.data(), bytes.size()), -1);  // not connected
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  EXPECT_EQ(kuvari_bt_write(bytes.data(), 0), -1);
  EXPECT_EQ(kuvari_bt_write(nullptr, 10), -1);
  EXPECT_EQ(kuvari_bt_write(bytes.data(), bytes.size()), 1300);
  // 1300 bytes split as 512 + 512 + 276.
  EXPECT_THAT(device->write_sizes(), ElementsAre(512, 512, 276));
  EXPECT_EQ(device->written(), bytes);
}

TEST_F(PlatformLayer, FailedChunkEndsTheWrite) {
  auto device = printer();
  // The write at index 1, the second chunk, fails: its size is recorded but its bytes are not, and
  // the third chunk is never sent.
  device->failing_write = 1;
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  std::vector<std::uint8_t> bytes(1300, 7);
  EXPECT_EQ(kuvari_bt_write(bytes.data(), bytes.size()), -2);
  EXPECT_THAT(device->write_sizes(), ElementsAre(512, 512));
  EXPECT_EQ(device->written().size(), 512u);  // earlier chunks stay sent
}

TEST_F(PlatformLayer, StatusRequestGoesOutAndItsAnswerComesBack) {
  auto device = printer();
  std::uint8_t answers[4] = {};
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 50), -1);  // not connected
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  EXPECT_EQ(kuvari_bt_request_status(nullptr, 4, 50), -1);
  EXPECT_EQ(kuvari_bt_request_status(answers, 0, 50), -1);

  // Five bytes come back for four requests; only four are copied into answers.
  device->reply = {0x12, 0x16, 0x12, 0x12, 0x99};  // more than asked for: the rest waits
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 1000), 4);
  EXPECT_THAT(answers, ElementsAre(0x12, 0x16, 0x12, 0x12));
  EXPECT_THAT(device->written(), ElementsAre(0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4));

  // What is left over, and what an old channel sends, is not the next answer.
  auto old_channel = device->channels().back();
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  old_channel->send_back({0x1a, 0x1a, 0x1a, 0x1a});
  device->reply = {};
  // The reconnect drops the leftover 0x99, and bytes from the old channel never reach the new
  // one's inbox, so with no reply the 50 ms wait ends with 0 bytes.
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 50), 0);

  device->reply = {0x12, 0x12};  // a partial answer is what it is
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 50), 2);

  // Sets the failure index to the number of writes so far, so the next write, the status request
  // itself, fails and the call returns -2.
  device->failing_write = device->write_sizes().size();
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 50), -2);
}

TEST_F(PlatformLayer, RemoteCloseDropsTheConnection) {
  auto device = printer();
  ASSERT_EQ(kuvari_bt_connect("00:11:22:aa:bb:cc"), 0);
  EXPECT_EQ(kuvari_bt_is_connected(), 1);
  device->remote_close();
  // is_connected checks whether the current channel is open, so it drops at once; the current
  // channel itself is cleared only when the close callback runs on the worker.
  EXPECT_EQ(kuvari_bt_is_connected(), 0);
  drain_worker();  // the close callback reaches the worker's run loop
  EXPECT_EQ(connected_address(), "<none:>");
  const std::uint8_t byte = 1;
  EXPECT_EQ(kuvari_bt_write(&byte, 1), -1);
}

TEST_F(PlatformLayer, DisconnectClosesAndIsAlwaysZero) {
  auto device = printer();
  // No channel is needed: disconnect returns 0 either way.
  EXPECT_EQ(kuvari_bt_disconnect(), 0);
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  EXPECT_EQ(kuvari_bt_disconnect(), 0);
  EXPECT_EQ(kuvari_bt_is_connected(), 0);
  EXPECT_TRUE(device->channels()[0]->closed_by_layer());
}

TEST_F(PlatformLayer, ConnectedAddressBufferRules) {
  printer();
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  char small[6] = "zzzzz";
  // Six bytes hold five characters and a NUL, so the address is cut to "00-11" and the call still
  // returns 0.
  EXPECT_EQ(kuvari_bt_connected_address(small, sizeof small), 0);
  EXPECT_STREQ(small, "00-11");
  EXPECT_EQ(kuvari_bt_connected_address(nullptr, 32), -1);
  EXPECT_EQ(kuvari_bt_connected_address(small, 0), -1);
}

std::vector<std::string> listed(int (*list)(kuvari_bt_device*, int)) {
  kuvari_bt_device records[8];
  // Capacity 8 limits what these tests can see to eight records.
  const int n = list(records, 8);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(std::string(records[i].address) + " " + records[i].name);
  return out;
}

TEST_F(PlatformLayer, ScanStartEmptiesTheDiscoveredListButKeepsPairedDevices) {
  fake_->add("00-00-00-00-00-01", "Paired printer");
  // No name, so its listed name is its address, as in the expected "00-00-00-00-00-02
  // 00-00-00-00-00-02".
  auto near = fake_->add("00-00-00-00-00-02", std::nullopt, false);
  auto other = fake_->add("00-00-00-00-00-03", "Speaker", false);
  EXPECT_THAT(listed(kuvari_bt_list_discovered), ElementsAre("00-00-00-00-00-01 Paired printer"));

  // near is reported twice but listed once; the paired device comes first even though it was not
  // in range.
  fake_->set_in_range({near, other, near});
  ASSERT_EQ(kuvari_bt_scan_start(), 0);
  drain_worker();
  EXPECT_THAT(listed(kuvari_bt_list_discovered),
              ElementsAre("00-00-00-00-00-01 Paired printer", "00-00-00-00-00-02 00-00-00-00-00-02",
                          "00-00-00-00-00-03 Speaker"));
  EXPECT_EQ(kuvari_bt_scan_stop(), 0);
  EXPECT_EQ(listed(kuvari_bt_list_discovered).size(), 3u);  // kept after a stop

  // A new scan with nothing in range empties the discovered list down to the paired devices.
  fake_->set_in_range({});
  ASSERT_EQ(kuvari_bt_scan_start(), 0);
  drain_worker();
  EXPECT_THAT(listed(kuvari_bt_list_discovered), ElementsAre("00-00-00-00-00-01 Paired printer"));
  EXPECT_THAT(listed(kuvari_bt_list_paired), ElementsAre("00-00-00-00-00-01 Paired printer"));
}

TEST_F(PlatformLayer, ScanStartFailureAndListArguments) {
  fake_->inquiry_start_result = IoStatus::error;
  EXPECT_EQ(kuvari_bt_scan_start(), -1);
  kuvari_bt_device records[2];
  EXPECT_EQ(kuvari_bt_list_paired(nullptr, 2), -1);
  EXPECT_EQ(kuvari_bt_list_paired(records, 0), -1);
  EXPECT_EQ(kuvari_bt_list_discovered(records, -1), -1);
  // Three paired devices with 300-byte names: capacity 2 gives two records, each name cut to 255
  // bytes.
  for (int i = 0; i < 3; ++i) fake_->add("00-00-00-00-00-0" + std::to_string(i), std::string(300, 'n'));
  EXPECT_EQ(kuvari_bt_list_paired(records, 2), 2);
  EXPECT_EQ(std::string(records[0].name), std::string(255, 'n'));
  EXPECT_EQ(records[0].paired, 1);
  EXPECT_EQ(records[0].connected, 0);
}

TEST_F(PlatformLayer, PairOutcomes) {
  // An unknown address and a null one both give -1; an already paired device gives 0 without
  // opening a connection; an unpaired one is connected and paired; one that stays unpaired gives
  // -3; a busy open here gives -2.
  EXPECT_EQ(kuvari_bt_pair("00-00-00-00-00-09"), -1);
  EXPECT_EQ(kuvari_bt_pair(nullptr), -1);
  auto paired = fake_->add("00-00-00-00-00-01", "A");
  EXPECT_EQ(kuvari_bt_pair("00:00:00:00:00:01"), 0);
  EXPECT_EQ(paired->open_connection_calls(), 0);

  auto accepts = fake_->add("00-00-00-00-00-02", "B", false);
  EXPECT_EQ(kuvari_bt_pair("00-00-00-00-00-02"), 0);
  EXPECT_TRUE(accepts->is_paired());

  auto refuses = fake_->add("00-00-00-00-00-03", "C", false);
  refuses->pair_on_open = false;
  EXPECT_EQ(kuvari_bt_pair("00-00-00-00-00-03"), -3);

  auto off = fake_->add("00-00-00-00-00-04", "D", false);
  off->open_connection_result = IoStatus::busy;
  EXPECT_EQ(kuvari_bt_pair("00-00-00-00-00-04"), -2);
}

TEST_F(PlatformLayer, AdapterPower) {
  for (auto [state, expected] : std::initializer_list<std::pair<std::optional<int>, int>>{
           {std::nullopt, 0}, {0, 0}, {2, 0}, {kPowerStateOn, 1}}) {
    fake_->power_state = state;
    EXPECT_EQ(kuvari_bt_adapter_powered(), expected);
  }
}

int worker_check(void* out) {
  auto& result = *static_cast<std::string*>(out);
  // Reads the calling thread's name from Linux procfs; the kernel keeps 15 bytes of it, hence the
  // substr(0, 15) in the test.
  std::ifstream comm("/proc/self/task/" + std::to_string(::syscall(SYS_gettid)) + "/comm");
  std::getline(comm, result);
  // Nested hand-off from the worker runs in place.
  return kuvari_bt_run_on_worker([](void*) { return 7; }, nullptr);
}

TEST_F(PlatformLayer, WorkerThreadIsNamedAndRunsNestedBlocksInPlace) {
  std::string name;
  EXPECT_EQ(kuvari_bt_run_on_worker(worker_check, &name), 7);
  EXPECT_EQ(name, std::string(kWorkerThreadName).substr(0, 15));
  // A null block is refused with -1.
  EXPECT_EQ(kuvari_bt_run_on_worker(nullptr, nullptr), -1);
}

TEST_F(PlatformLayer, WriteWaitsForAConnectThatIsWaitingForItsChannel) {
  auto device = printer();
  device->spp_record = service("SPP", 6, {kSerialPortUuid});
  // The connect waits rfcomm_open_wait on channel 6 and then opens 1; the write issued during that
  // wait still returns 3 and its bytes appear only once channel 1 is open.
  device->answers[6] = ChannelAnswer::silent;  // the connect waits on 6, then opens 1
  std::thread connecting([] { EXPECT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0); });
  // Polls for up to about 2 s until the connect has tried its first channel, so the write really
  // lands during the connect.
  for (int i = 0; i < 2000 && device->attempts().empty(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_FALSE(device->attempts().empty());
  const std::uint8_t bytes[] = {1, 2, 3};
  EXPECT_EQ(kuvari_bt_write(bytes, sizeof bytes), 3);  // runs after the connect, never inside its wait
  connecting.join();
  EXPECT_THAT(device->attempts(), ElementsAre(6, 1));
  EXPECT_THAT(device->written(), ElementsAre(1, 2, 3));
}

TEST_F(PlatformLayer, ConcurrentWritesAndConnectsDoNotOverlap) {
  auto device = printer();
  ASSERT_EQ(kuvari_bt_connect("00-11-22-AA-BB-CC"), 0);
  std::vector<std::thread> threads;
  std::vector<std::uint8_t> bytes(600, 1);
  std::atomic<int> failed_writes{0};
  // Four threads each write 600 bytes five times and reconnect once, at their third pass; a write
  // that fails or is cut short would count in failed_writes.
  for (int i = 0; i < 4; ++i) {
    threads.emplace_back([&] {
      for (int j = 0; j < 5; ++j) {
        if (kuvari_bt_write(bytes.data(), bytes.size()) != 600) ++failed_writes;
        kuvari_bt_is_connected();
        if (j == 2) kuvari_bt_connect("00-11-22-AA-BB-CC");
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(failed_writes.load(), 0);
  // Every write is whole: 512 then 88, never interleaved with another.
  const auto sizes = device->write_sizes();
  // Each 600-byte write is 512 + 88, so the sizes come in pairs only if no chunk of another write
  // or reconnect fell in between.
  ASSERT_EQ(sizes.size() % 2, 0u);
  for (std::size_t i = 0; i < sizes.size(); i += 2) {
    EXPECT_EQ(sizes[i], 512u);
    EXPECT_EQ(sizes[i + 1], 88u);
  }
}

// A framework whose inquiry posts a callback that throws, then one that
// records that it ran.
class ThrowingCallbackFramework final : public Framework {
 public:
  // Atomic because the worker sets it while the test thread polls it.
  std::atomic<bool> later_callback_ran{false};

  std::optional<int> host_controller_power_state() override { return kPowerStateOn; }
  std::vector<DevicePtr> paired_devices() override { return {}; }
  DevicePtr device_with_address(std::string_view) override { return nullptr; }
  // Three callbacks are queued before the fake's inquiry: one throws a std::exception, whose
  // message is logged, one throws an int, and the third proves that the worker went on.
  std::unique_ptr<Inquiry> make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) override {
    queue.post([] { throw std::runtime_error("device record unreadable"); });
    queue.post([] { throw 42; });
    queue.post([this] { later_callback_ran = true; });
    return fake_.make_inquiry(std::move(found), queue);
  }

 private:
  FakeFramework fake_;
};

TEST(PlatformLayerCallbacks, AThrowingCallbackIsContainedAndTheWorkerGoesOn) {
  auto framework = std::make_shared<ThrowingCallbackFramework>();
  install_framework(framework, short_timings());
  ::testing::internal::CaptureStderr();
  ASSERT_EQ(kuvari_bt_scan_start(), 0);
  // Waits up to about 2 s for the third callback to have run.
  for (int i = 0; i < 2000 && !framework->later_callback_ran; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  drain_worker();
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(framework->later_callback_ran);
  EXPECT_THAT(logged, ::testing::HasSubstr("run-loop callback failed: device record unreadable"));
  // The worker still runs blocks after both throws.
  EXPECT_EQ(kuvari_bt_run_on_worker([](void*) { return 5; }, nullptr), 5);  // the worker is still there
  // Puts a plain fake back so later tests do not drive this framework.
  install_framework(std::make_shared<FakeFramework>(), short_timings());
}

TEST(RunLoop, AThrowingTaskDoesNotStopTheOthers) {
  // A bare loop with no worker: run_once runs it on the test thread.
  RunLoop loop;
  std::vector<int> ran;
  loop.post([&] { ran.push_back(1); });
  loop.post([] { throw std::runtime_error("callback"); });
  loop.post([&] { ran.push_back(2); });
  loop.post_work([] { throw std::bad_alloc(); });
  loop.post_work([&] { ran.push_back(3); });
  ::testing::internal::CaptureStderr();
  // In callbacks_and_work mode all callbacks run first, then the work, which gives the order 1, 2,
  // 3 even though work 3 was posted after a throwing task.
  EXPECT_NO_THROW(loop.run_once(Seconds(0.01), RunLoop::Mode::callbacks_and_work));
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_THAT(ran, ElementsAre(1, 2, 3));
  EXPECT_THAT(logged, ::testing::HasSubstr("callback"));
  EXPECT_THAT(logged, ::testing::HasSubstr("bad_alloc"));
}

}  // namespace
}  // namespace kuvari::printing::bluetooth::platform
