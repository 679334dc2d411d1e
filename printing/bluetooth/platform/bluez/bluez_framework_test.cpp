// The BlueZ backend under the kuvari_bt_ layer, against python-dbusmock's
// BlueZ template on a private system bus; RFCOMM connects are answered by a
// socket pair injected below the connect, and a stand-in answers for the
// printer's SDP server.
#include "printing/bluetooth/platform/bluez/bluez_framework.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <condition_variable>
#include <fstream>
#include <map>
#include <mutex>
#include <numeric>
#include <set>
#include <thread>

#include "printing/bluetooth/platform/bluez/testing/mock_bluez.h"
#include "printing/bluetooth/platform/kuvari_bt.h"
#include "printing/bluetooth/platform/platform_layer.h"
#include "printing/bluetooth/platform/simulated_adapter.h"
#include "printing/bluetooth/platform/simulation_config.h"
#include "printing/bluetooth/platform/testing/fake_framework.h"
#include "printing/common/data_dir.h"
#include "printing/common/testing/temp_home.h"

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Service class UUIDs the mock devices advertise, in BlueZ's 128-bit text form: kSpp is the serial
// port class that receipt printers offer, and kHeadset is a class no printer offers.
constexpr const char* kSpp = "00001101-0000-1000-8000-00805f9b34fb";
constexpr const char* kHeadset = "00001108-0000-1000-8000-00805f9b34fb";
// The printer's address in BlueZ's colon form; some tests pass it with dashes instead to show that
// either separator finds the same device.
constexpr const char* kPrinter = "00:11:22:33:44:55";

// Shrinks every wait of the layer so that the failure paths end in milliseconds. The slow-connect
// test triples rfcomm_open_wait (0.2 s) to get its 600 ms page, and TearDown installs the fake
// framework with these same timings.
Timings short_timings() {
  Timings t;
  t.slice = Seconds(0.005);
  t.worker_slice = Seconds(0.05);
  t.baseband_wait = Seconds(0.1);
  t.sdp_wait = Seconds(0.5);
  t.rfcomm_open_wait = Seconds(0.2);
  t.rfcomm_outcome_grace = Seconds(0.1);
  return t;
}

// Answers RFCOMM connects on the listed channels with one end of a socket
// pair; a connect may take its time (a printer slow to answer the page) or
// hang until released.
struct FakeRfcomm {
  // Guards every field below, because the connector runs on the layer's threads while the test
  // reads and changes the same fields.
  std::mutex mutex;
  std::condition_variable released_changed;
  // Every channel asked for, in order, including those that were refused or were still paging when
  // the attempt ended.
  std::vector<int> tried;
  std::set<std::uint8_t> accepting;
  std::map<std::uint8_t, std::chrono::milliseconds> delay;
  std::set<std::uint8_t> hanging;
  bool released = false;
  // Counts the connects inside the connector right now; most_at_once keeps the highest value it
  // ever reached.
  int connecting = 0;
  int most_at_once = 0;  // connects under way at the same time
  // Resetting it closes the far end, which is how a test makes the printer switch off or hang up.
  UniqueFd printer;      // the far end of the last accepted connect

  // Wakes every connect that is blocked on a hanging channel. TearDown calls it so that no layer
  // thread stays blocked after the test.
  void release() {
    std::lock_guard lock(mutex);
    released = true;
    released_changed.notify_all();
  }

  // The lambda holds its own shared_ptr to the fake, so a connect the layer is still running after
  // the fixture has dropped its pointer still has live fields to use.
  RfcommConnector connector(std::shared_ptr<FakeRfcomm> self) {
    return [self](const std::string&, std::uint8_t channel) -> Result<UniqueFd> {
      std::unique_lock lock(self->mutex);
      self->tried.push_back(channel);
      // The count goes up before any delay or hang, so two connects that overlap would both be
      // counted and most_at_once would reach 2.
      self->most_at_once = std::max(self->most_at_once, ++self->connecting);
      if (auto it = self->delay.find(channel); it != self->delay.end()) {
        const auto wait = it->second;
        // The lock is dropped while the page takes its time, so the test and any other connect can
        // still take the mutex; holding it would serialise connects and hide an overlap.
        lock.unlock();
        std::this_thread::sleep_for(wait);
        lock.lock();
      }
      // A hanging channel blocks until release() is called, after any delay that channel also has.
      if (self->hanging.contains(channel)) self->released_changed.wait(lock, [&] { return self->released; });
      // The count goes down before the refusal check, so refused connects also leave it;
      // eventually(connecting == 0) relies on this.
      --self->connecting;
      // Any channel not listed in accepting fails the way a refused page would.
      if (!self->accepting.contains(channel)) return fail("connection refused");
      int ends[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return fail("socketpair");
      // The far end is kept for the test; a later accepted connect replaces it, which closes the
      // earlier one.
      self->printer.reset(ends[1]);
      // The near end becomes the layer's socket to the printer.
      return UniqueFd(ends[0]);
    };
  }
};

// Stands in for the printer's SDP server: its records, or none that can be read.
struct FakeSdp {
  std::mutex mutex;
  // nullopt means the SDP server cannot be read at all, while an empty vector would mean it was
  // read and held no records.
  std::optional<std::vector<ServiceRecord>> records;
  // The addresses asked for, in order; each case of the channel test checks that the printer was
  // asked.
  std::vector<std::string> asked;

  ServiceReader reader(std::shared_ptr<FakeSdp> self) {
    return [self](const std::string& address) -> Result<std::vector<ServiceRecord>> {
      std::lock_guard lock(self->mutex);
      self->asked.push_back(address);
      if (!self->records) return fail("SDP connect: Host is down");
      return *self->records;
    };
  }
};

// Builds an SDP record with an optional name and RFCOMM channel and a ServiceClassIDList attribute
// holding each UUID as one element. With no classes the attribute is still present, as an empty
// list.
ServiceRecord record(std::optional<std::string> name, std::optional<std::uint8_t> channel,
                     std::vector<Uuid> classes = {}) {
  ServiceRecord made{std::move(name), channel, {}};
  DataElement list;
  for (auto uuid : classes) list.elements.push_back(DataElement{uuid, {}});
  made.attributes.emplace(kServiceClassIdListAttribute, std::move(list));
  return made;
}

// Keeps what is posted until the test runs it.
struct HeldQueue final : CallbackQueue {
  // post() is called from the inquiry's listener on the bus's signal thread, so the mutex is
  // needed.
  std::mutex mutex;
  std::vector<std::function<void()>> tasks;
  void post(std::function<void()> task) override {
    std::lock_guard lock(mutex);
    tasks.push_back(std::move(task));
  }
  std::size_t size() {
    std::lock_guard lock(mutex);
    return tasks.size();
  }
  // Swaps the tasks out under the lock and runs them unlocked, so a task that posts again does not
  // deadlock and its new task waits for the next run_all.
  void run_all() {
    std::vector<std::function<void()>> taken;
    {
      std::lock_guard lock(mutex);
      taken.swap(tasks);
    }
    for (auto& task : taken) task();
  }
};

// Polls the condition up to 400 times with 10 ms between tries (about 4 s) and returns false on
// timeout instead of failing, so the caller decides how to report it.
template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Calls one of the kuvari_bt_ list functions with room for 16 devices and turns each entry into
// "address name". A count of zero or below gives an empty list.
std::vector<std::string> listed(int (*list)(kuvari_bt_device*, int)) {
  kuvari_bt_device devices[16];
  const int n = list(devices, 16);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(std::string(devices[i].address) + " " + devices[i].name);
  return out;
}

// Each test gets its own MockBluez with one adapter added; SetUp stops the test if the mock did
// not start.
class BluezBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mock_.start_error(), "");
    mock_.add_adapter();
  }
  // Releases any hanging connect first, so that no layer thread is left waiting, and then puts a
  // fake framework in place of the BlueZ one before this test's mock goes away.
  void TearDown() override {
    rfcomm_->release();
    install_framework(std::make_shared<platform::testing::FakeFramework>(), short_timings());
  }

  // Wires the fakes into the framework: RFCOMM connects go to rfcomm_, SDP reads to sdp_, and
  // connect_limit bounds the time a single connect may take.
  DeviceLinks links(std::chrono::milliseconds connect_limit) {
    return {
        .connect = rfcomm_->connector(rfcomm_), .connect_limit = connect_limit, .read_services = sdp_->reader(sdp_)};
  }

  // Connects to the system bus, which the mock has replaced with its private one, and installs a
  // BluezFramework with the short timings. The default 5 s limit is far above any delay a fake
  // adds.
  void install(std::chrono::milliseconds connect_limit = std::chrono::seconds(5)) {
    auto bus = BluezBus::connect_system();
    ASSERT_TRUE(bus) << "no BlueZ on the mocked bus";
    install_framework(std::make_shared<BluezFramework>(bus, links(connect_limit)), short_timings());
  }

  bluez::testing::MockBluez mock_;
  std::shared_ptr<FakeRfcomm> rfcomm_ = std::make_shared<FakeRfcomm>();
  std::shared_ptr<FakeSdp> sdp_ = std::make_shared<FakeSdp>();  // no records until a test gives some
};

// Once the adapter is off, start() returns an error before it adds a listener or calls BlueZ, so
// StartDiscovery is never called.
TEST_F(BluezBackend, AdapterPowerFollowsBlueZ) {
  install();
  EXPECT_EQ(kuvari_bt_adapter_powered(), 1);
  mock_.set_powered(false);
  EXPECT_EQ(kuvari_bt_adapter_powered(), 0);
  EXPECT_EQ(kuvari_bt_scan_start(), -1);
  EXPECT_EQ(mock_.calls("/org/bluez/hci0", "StartDiscovery"), 0);
}

// The device is paired but the adapter is gone, so there is no default adapter and paired_devices
// returns an empty list.
TEST_F(BluezBackend, NoAdapterMeansNoController) {
  mock_.add_device("AA:BB:CC:DD:EE:01", "Headset", {kHeadset});
  mock_.pair_device("AA:BB:CC:DD:EE:01");
  mock_.remove_adapter();
  install();
  EXPECT_EQ(kuvari_bt_adapter_powered(), 0);
  EXPECT_EQ(kuvari_bt_scan_start(), -1);
  EXPECT_THAT(listed(kuvari_bt_list_paired), ::testing::IsEmpty());
}

// Paired devices seed the discovered list when a scan starts. EE:02 is known to BlueZ but not
// paired, so it is listed only after the signal for its RSSI arrives.
TEST_F(BluezBackend, DiscoveryListsNewDevicesAndKnownOnesHeardAgain) {
  mock_.add_device("AA:BB:CC:DD:EE:01", "Headset", {kHeadset});
  mock_.pair_device("AA:BB:CC:DD:EE:01");
  mock_.add_device("AA:BB:CC:DD:EE:02", "Old printer", {kSpp});  // known to BlueZ, not heard yet
  install();
  EXPECT_THAT(listed(kuvari_bt_list_paired), ElementsAre("AA:BB:CC:DD:EE:01 Headset"));

  ASSERT_EQ(kuvari_bt_scan_start(), 0);
  EXPECT_EQ(mock_.calls("/org/bluez/hci0", "StartDiscovery"), 1);
  EXPECT_THAT(listed(kuvari_bt_list_discovered), ElementsAre("AA:BB:CC:DD:EE:01 Headset"));

  // Both the new device and the RSSI change arrive as object manager signals for paths under hci0,
  // so the listener's prefix check lets them through.
  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.set_rssi("AA:BB:CC:DD:EE:02", -60);
  EXPECT_TRUE(eventually([] { return listed(kuvari_bt_list_discovered).size() == 3; }));
  EXPECT_THAT(listed(kuvari_bt_list_discovered),
              UnorderedElementsAre("AA:BB:CC:DD:EE:01 Headset", "00:11:22:33:44:55 InnerPrinter",
                                   "AA:BB:CC:DD:EE:02 Old printer"));

  // stop() removes the listener, so the device added after it never reaches the list; the 100 ms
  // sleep gives a stray signal time to show up.
  EXPECT_EQ(kuvari_bt_scan_stop(), 0);
  EXPECT_EQ(mock_.calls("/org/bluez/hci0", "StopDiscovery"), 1);
  mock_.add_device("AA:BB:CC:DD:EE:03", "After the scan", {});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(listed(kuvari_bt_list_discovered).size(), 3u) << "the list is kept, and no longer grows";

  ASSERT_EQ(kuvari_bt_scan_start(), 0);  // a new scan starts from the paired devices again
  EXPECT_THAT(listed(kuvari_bt_list_discovered), ElementsAre("AA:BB:CC:DD:EE:01 Headset"));
  kuvari_bt_scan_stop();
}

// An address BlueZ does not know gives -1; the dash form finds the device; pairing a device that
// is already paired makes no second Pair call.
TEST_F(BluezBackend, PairingGoesThroughBlueZ) {
  const std::string path = mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  install();
  EXPECT_EQ(kuvari_bt_pair("66:55:44:33:22:11"), -1);
  EXPECT_EQ(kuvari_bt_pair("00-11-22-33-44-55"), 0);
  EXPECT_EQ(mock_.calls(path, "Pair"), 1);
  EXPECT_THAT(listed(kuvari_bt_list_paired), ElementsAre("00:11:22:33:44:55 InnerPrinter"));
  EXPECT_EQ(kuvari_bt_pair(kPrinter), 0);
  EXPECT_EQ(mock_.calls(path, "Pair"), 1) << "already paired: nothing to do";
}

// BlueZ rejecting Pair gives -2. With the adapter off the result is also -2, and Pair is not
// called at all.
TEST_F(BluezBackend, PairingRefusedOrAdapterOff) {
  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.override_method(kPrinter, "Pair",
                        "raise dbus.exceptions.DBusException('Authentication Rejected', "
                        "name='org.bluez.Error.AuthenticationRejected')");
  mock_.add_device("AA:BB:CC:DD:EE:02", "Other printer", {kSpp});
  install();
  EXPECT_EQ(kuvari_bt_pair(kPrinter), -2);
  mock_.set_powered(false);
  EXPECT_EQ(kuvari_bt_pair("AA:BB:CC:DD:EE:02"), -2);
  EXPECT_EQ(mock_.calls(bluez::testing::MockBluez::device_path("AA:BB:CC:DD:EE:02"), "Pair"), 0);
}

// sdp_ holds no records here, so connect falls back to channel 1 (refused) and then channel 2,
// which accepts.
TEST_F(BluezBackend, ConnectWriteAndRemoteClose) {
  const std::string path = mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.pair_device(kPrinter);
  rfcomm_->accepting = {2};
  install();

  ASSERT_EQ(kuvari_bt_connect("00-11-22-33-44-55"), 0);
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1, 2)) << "the SDP records cannot be read: the fallbacks in order";
  EXPECT_EQ(mock_.calls(path, "Connect"), 1);
  char address[32] = "";
  EXPECT_EQ(kuvari_bt_connected_address(address, sizeof address), 0);
  EXPECT_STREQ(address, kPrinter);

  // 1300 bytes counting 0 to 255 and wrapping, so any byte lost or out of order changes what the
  // printer's end receives.
  std::vector<std::uint8_t> ticket(1300);
  std::iota(ticket.begin(), ticket.end(), 0);
  ASSERT_EQ(kuvari_bt_write(ticket.data(), ticket.size()), 1300);
  std::vector<std::uint8_t> received(1300);
  std::size_t got = 0;
  // recv may return fewer bytes than asked for, so it is read until all 1300 have arrived.
  while (got < received.size()) {
    const ssize_t n = ::recv(rfcomm_->printer.get(), received.data() + got, received.size() - got, 0);
    ASSERT_GT(n, 0);
    got += static_cast<std::size_t>(n);
  }
  EXPECT_EQ(received, ticket);

  rfcomm_->printer.reset();  // the printer switches off
  EXPECT_TRUE(eventually([] { return kuvari_bt_is_connected() == 0; }));
  EXPECT_TRUE(eventually([&] { return kuvari_bt_connected_address(address, sizeof address) == -1; }));
  EXPECT_EQ(kuvari_bt_write(ticket.data(), ticket.size()), -1);
}

// Reads exactly `n` bytes from the printer's end of the socket.
std::vector<std::uint8_t> receive(int fd, std::size_t n) {
  std::vector<std::uint8_t> bytes(n);
  std::size_t got = 0;
  while (got < n) {
    const ssize_t r = ::recv(fd, bytes.data() + got, n - got, 0);
    if (r <= 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return bytes;
}

TEST_F(BluezBackend, StatusAnswersAreReadBackFromTheSocket) {
  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.pair_device(kPrinter);
  rfcomm_->accepting = {1};
  install();
  ASSERT_EQ(kuvari_bt_connect(kPrinter), 0);
  const int printer = rfcomm_->printer.get();
  // Four three-byte status requests; the printer threads below answer only after reading exactly
  // these 12 bytes.
  const std::vector<std::uint8_t> request{0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4};
  // One answer byte per request, so a full answer fills all four.
  std::uint8_t answers[4] = {};

  // A printer that answers, in two pieces.
  std::thread answering([printer, &request] {
    // Reading the whole request first means the answer can never reach the layer before the
    // request has gone out.
    if (receive(printer, request.size()) != request) return;
    const std::uint8_t first[] = {0x12, 0x32}, second[] = {0x12, 0x72};
    ::send(printer, first, sizeof first, 0);
    ::send(printer, second, sizeof second, 0);
  });
  // The answer arrives in two 2-byte pieces and both are gathered: 4 bytes.
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 2000), 4);
  answering.join();
  EXPECT_THAT(answers, ElementsAre(0x12, 0x32, 0x12, 0x72));

  // A printer that stays silent: the request goes out, the wait ends at the bound.
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 150), 0);
  // The request did go out even though no answer came back.
  EXPECT_EQ(receive(printer, request.size()), request);

  // Its late answer is not taken for the next exchange's.
  const std::uint8_t late[] = {0x1a, 0x16, 0x12, 0x12};
  ::send(printer, late, sizeof late, 0);
  // Gives the late bytes time to reach the layer's socket before the next request; that exchange
  // must still return only the fresh answer.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  // The late bytes are still in flight or already buffered when this exchange starts, so only its
  // own answer should come back.
  std::thread quiet([printer, &request] {
    if (receive(printer, request.size()) != request) return;
    const std::uint8_t ok[] = {0x12, 0x12, 0x12, 0x12};
    ::send(printer, ok, sizeof ok, 0);
  });
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 2000), 4);
  quiet.join();
  EXPECT_THAT(answers, ElementsAre(0x12, 0x12, 0x12, 0x12));

  // The printer closes the link while the app waits: the wait ends, the channel is gone.
  std::thread closing([this, &request] {
    receive(rfcomm_->printer.get(), request.size());
    rfcomm_->printer.reset();
  });
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 5000), 0);
  closing.join();
  EXPECT_TRUE(eventually([] { return kuvari_bt_is_connected() == 0; }));
  // Once the link is gone a request gives -1 instead of waiting for its bound.
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 150), -1);
}

// An unknown address gives -1. BlueZ failing Connect with "Host is down" gives -2 before any
// RFCOMM connect. The printer's Connect succeeds, but no channel accepts, which gives -3.
TEST_F(BluezBackend, ConnectFailures) {
  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.pair_device(kPrinter);
  mock_.add_device("AA:BB:CC:DD:EE:02", "Switched off", {kSpp});
  mock_.pair_device("AA:BB:CC:DD:EE:02");
  mock_.override_method("AA:BB:CC:DD:EE:02", "Connect",
                        "raise dbus.exceptions.DBusException('Host is down', name='org.bluez.Error.Failed')");
  mock_.add_device("AA:BB:CC:DD:EE:03", "Serial only", {kSpp});
  mock_.pair_device("AA:BB:CC:DD:EE:03");
  mock_.override_method("AA:BB:CC:DD:EE:03", "Connect",
                        "raise dbus.exceptions.DBusException('br-connection-profile-unavailable', "
                        "name='org.bluez.Error.Failed')");
  install();

  EXPECT_EQ(kuvari_bt_connect("66:55:44:33:22:11"), -1);
  EXPECT_EQ(kuvari_bt_connect("AA:BB:CC:DD:EE:02"), -2);
  EXPECT_THAT(rfcomm_->tried, ::testing::IsEmpty());
  EXPECT_EQ(kuvari_bt_connect(kPrinter), -3) << "no channel answers";
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1, 2, 3)) << "no SDP records: the fallbacks";

  rfcomm_->tried.clear();
  rfcomm_->accepting = {1};
  // A Connect failure of "br-connection-profile-unavailable" does not stop the attempt: the RFCOMM
  // socket is opened anyway and accepted on channel 1.
  EXPECT_EQ(kuvari_bt_connect("AA:BB:CC:DD:EE:03"), 0) << "no profile for BlueZ: the socket brings the link up";
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1));
  EXPECT_EQ(kuvari_bt_is_connected(), 1);
  EXPECT_EQ(kuvari_bt_disconnect(), 0);
  EXPECT_EQ(kuvari_bt_is_connected(), 0);
}

TEST_F(BluezBackend, TheChannelComesFromTheSdpRecordsAndOneToThreeOnlyWhenNoneCanBeRead) {
  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.pair_device(kPrinter);
  install();
  using Records = std::vector<ServiceRecord>;
  // Each case gives what the SDP server returns, which channels accept, the expected result and
  // the exact order of channels tried.
  struct Case {
    const char* label;
    std::optional<Records> records;  // none: the SDP server cannot be read
    std::set<std::uint8_t> accepting;
    int result;
    std::vector<int> tried;
  };
  // A record with the serial port class on channel 6, used by several cases.
  const ServiceRecord spp_on_6 = record("Serial Port", 6, {kSerialPortUuid});
  // The OBEX record's channel 4 is ignored for the serial port's channel 6. A serial port channel
  // that refuses is not followed by guessed channels. A record named Printer with no classes is
  // tried after the serial port. Records without channels, or records that cannot be read, fall
  // back to channels 1, 2 and 3 in order, stopping at the first that accepts.
  const std::vector<Case> cases{
      {"the serial port record's channel", Records{record("OBEX", 4, {Uuid::from16(0x1105)}), spp_on_6}, {6}, 0, {6}},
      {"its channel refuses: nothing guessed", Records{spp_on_6}, {1, 2, 3}, -3, {6}},
      {"serial port first, then a printer service", Records{record("Printer", 4), spp_on_6}, {4}, 0, {6, 4}},
      {"no record has a channel",
       Records{record("Audio Sink", std::nullopt, {Uuid::from16(0x110b)})},
       {3},
       0,
       {1, 2, 3}},
      {"the records cannot be read", std::nullopt, {2}, 0, {1, 2}},
  };
  // Each case resets the fakes and disconnects at its end, so every connect starts without a link.
  for (const auto& c : cases) {
    sdp_->records = c.records;
    sdp_->asked.clear();
    rfcomm_->tried.clear();
    rfcomm_->accepting = c.accepting;
    EXPECT_EQ(kuvari_bt_connect(kPrinter), c.result) << c.label;
    EXPECT_THAT(rfcomm_->tried, ::testing::ElementsAreArray(c.tried)) << c.label;
    EXPECT_THAT(sdp_->asked, Contains(kPrinter)) << c.label;
    kuvari_bt_disconnect();
  }
}

TEST_F(BluezBackend, ASlowConnectIsWaitedForAndTheNextChannelWaitsForItsOutcome) {
  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.pair_device(kPrinter);
  // Each page takes three times the layer's own per-channel wait.
  const auto slow = std::chrono::duration_cast<std::chrono::milliseconds>(short_timings().rfcomm_open_wait * 3);
  // Both pages take 600 ms, longer than the layer's own 200 ms wait per channel.
  rfcomm_->delay = {{1, slow}, {2, slow}};
  rfcomm_->accepting = {2};
  install();

  EXPECT_EQ(kuvari_bt_connect(kPrinter), 0);
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1, 2)) << "channel 1 refused after its page, then 2 answered";
  // A value of 1 shows that channel 2 was not dialled until channel 1 had given its outcome.
  EXPECT_EQ(rfcomm_->most_at_once, 1) << "never two pages at once";
  EXPECT_EQ(kuvari_bt_is_connected(), 1);
}

// The connect limit is 300 ms and channel 1 hangs, so the attempt ends with -3 without dialling
// channels 2 or 3.
TEST_F(BluezBackend, AConnectPastItsOwnLimitEndsTheAttemptWithoutDiallingAnother) {
  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.pair_device(kPrinter);
  rfcomm_->hanging = {1};
  rfcomm_->accepting = {1, 2, 3};
  install(std::chrono::milliseconds(300));

  EXPECT_EQ(kuvari_bt_connect(kPrinter), -3);
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1)) << "channel 1 is still paging";
  EXPECT_EQ(kuvari_bt_is_connected(), 0);
  rfcomm_->release();
  // After release, channel 1's connect finishes and succeeds, but the layer has given it up and
  // does not adopt the socket.
  EXPECT_TRUE(eventually([&] {
    std::lock_guard lock(rfcomm_->mutex);
    return rfcomm_->connecting == 0;
  }));
  EXPECT_EQ(kuvari_bt_is_connected(), 0) << "its late answer opens nothing";
}

// Builds the framework directly, without the layer. The HeldQueue stands for a worker busy
// elsewhere, so the test can see what has been queued before anything runs.
TEST_F(BluezBackend, AFoundDeviceIsReadWhenHeardAndOnlyTheResultIsQueued) {
  auto bus = BluezBus::connect_system();
  ASSERT_TRUE(bus);
  BluezFramework framework(bus, links(std::chrono::seconds(5)));
  HeldQueue queue;  // the layer's worker, busy with something else
  std::vector<DevicePtr> found;
  auto inquiry = framework.make_inquiry([&](DevicePtr device) { found.push_back(std::move(device)); }, queue);
  ASSERT_EQ(inquiry->start(), IoStatus::success);

  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  // Waits until the listener has posted the found device.
  ASSERT_TRUE(eventually([&] { return queue.size() > 0; }));
  // Whatever the queued task would still ask BlueZ now finds nothing.
  mock_.remove_device(kPrinter);
  queue.run_all();
  ASSERT_FALSE(found.empty());
  EXPECT_EQ(found.front()->address_string(), kPrinter);
  EXPECT_EQ(found.front()->name(), "InnerPrinter");
  inquiry->stop();
}

TEST_F(BluezBackend, DefaultFrameworkIsBluezUnlessSimulationIsAsked) {
#ifndef KUVARI_BT_DEFAULT_IS_BLUEZ
  GTEST_SKIP() << "this build picked another framework (KUVARI_BT_FRAMEWORK)";
#endif
  // Points the per-user data directory at a temporary home, so the simulation file written below
  // does not touch the real one.
  testing_support::TempHome home;
  auto is_bluez = [] { return dynamic_cast<BluezFramework*>(make_default_framework().get()) != nullptr; };
  EXPECT_TRUE(is_bluez());

  ::setenv("KUVARI_BT_FRAMEWORK", "simulated", 1);
  EXPECT_FALSE(is_bluez());
  ::unsetenv("KUVARI_BT_FRAMEWORK");

  const auto dir = printing::per_user_data_dir();
  ASSERT_TRUE(dir);
  std::filesystem::create_directories(*dir);
  std::ofstream(*dir / kSimulationFileName) << R"({"powered": true})";
  EXPECT_FALSE(is_bluez()) << "the simulation file wins";
  std::filesystem::remove(*dir / kSimulationFileName);

  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/bus", 1);
  EXPECT_FALSE(is_bluez()) << "no system bus";
}

}  // namespace
}  // namespace kuvari::printing::bluetooth::platform::bluez
