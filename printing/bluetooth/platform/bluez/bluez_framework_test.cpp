// The BlueZ backend under the kuvari_bt_ layer, against python-dbusmock's
// BlueZ template on a private system bus; RFCOMM connects are answered by a
// socket pair injected below the connect.
#include "printing/bluetooth/platform/bluez/bluez_framework.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <fstream>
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

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

constexpr const char* kSpp = "00001101-0000-1000-8000-00805f9b34fb";
constexpr const char* kHeadset = "00001108-0000-1000-8000-00805f9b34fb";
constexpr const char* kPrinter = "00:11:22:33:44:55";

Timings short_timings() {
  Timings t;
  t.slice = Seconds(0.005);
  t.worker_slice = Seconds(0.05);
  t.baseband_wait = Seconds(0.1);
  t.sdp_wait = Seconds(0.5);
  t.rfcomm_open_wait = Seconds(0.5);
  return t;
}

// Answers RFCOMM connects on the listed channels with one end of a socket pair.
struct FakeRfcomm {
  std::mutex mutex;
  std::vector<int> tried;
  std::set<std::uint8_t> accepting;
  UniqueFd printer;  // the far end of the last accepted connect

  RfcommConnector connector(std::shared_ptr<FakeRfcomm> self) {
    return [self](const std::string&, std::uint8_t channel) -> Result<UniqueFd> {
      std::lock_guard lock(self->mutex);
      self->tried.push_back(channel);
      if (!self->accepting.contains(channel)) return fail("connection refused");
      int ends[2];
      if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return fail("socketpair");
      self->printer.reset(ends[1]);
      return UniqueFd(ends[0]);
    };
  }
};

template <class Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::vector<std::string> listed(int (*list)(kuvari_bt_device*, int)) {
  kuvari_bt_device devices[16];
  const int n = list(devices, 16);
  std::vector<std::string> out;
  for (int i = 0; i < n; ++i) out.push_back(std::string(devices[i].address) + " " + devices[i].name);
  return out;
}

class BluezBackend : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(mock_.start_error(), "");
    mock_.add_adapter();
  }
  void TearDown() override { install_framework(std::make_shared<platform::testing::FakeFramework>(), short_timings()); }

  void install() {
    auto bus = BluezBus::connect_system();
    ASSERT_TRUE(bus) << "no BlueZ on the mocked bus";
    install_framework(std::make_shared<BluezFramework>(bus, rfcomm_->connector(rfcomm_)), short_timings());
  }

  bluez::testing::MockBluez mock_;
  std::shared_ptr<FakeRfcomm> rfcomm_ = std::make_shared<FakeRfcomm>();
};

TEST_F(BluezBackend, AdapterPowerFollowsBlueZ) {
  install();
  EXPECT_EQ(kuvari_bt_adapter_powered(), 1);
  mock_.set_powered(false);
  EXPECT_EQ(kuvari_bt_adapter_powered(), 0);
  EXPECT_EQ(kuvari_bt_scan_start(), -1);
  EXPECT_EQ(mock_.calls("/org/bluez/hci0", "StartDiscovery"), 0);
}

TEST_F(BluezBackend, NoAdapterMeansNoController) {
  mock_.add_device("AA:BB:CC:DD:EE:01", "Headset", {kHeadset});
  mock_.pair_device("AA:BB:CC:DD:EE:01");
  mock_.remove_adapter();
  install();
  EXPECT_EQ(kuvari_bt_adapter_powered(), 0);
  EXPECT_EQ(kuvari_bt_scan_start(), -1);
  EXPECT_THAT(listed(kuvari_bt_list_paired), ::testing::IsEmpty());
}

TEST_F(BluezBackend, DiscoveryListsNewDevicesAndKnownOnesHeardAgain) {
  mock_.add_device("AA:BB:CC:DD:EE:01", "Headset", {kHeadset});
  mock_.pair_device("AA:BB:CC:DD:EE:01");
  mock_.add_device("AA:BB:CC:DD:EE:02", "Old printer", {kSpp});  // known to BlueZ, not heard yet
  install();
  EXPECT_THAT(listed(kuvari_bt_list_paired), ElementsAre("AA:BB:CC:DD:EE:01 Headset"));

  ASSERT_EQ(kuvari_bt_scan_start(), 0);
  EXPECT_EQ(mock_.calls("/org/bluez/hci0", "StartDiscovery"), 1);
  EXPECT_THAT(listed(kuvari_bt_list_discovered), ElementsAre("AA:BB:CC:DD:EE:01 Headset"));

  mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.set_rssi("AA:BB:CC:DD:EE:02", -60);
  EXPECT_TRUE(eventually([] { return listed(kuvari_bt_list_discovered).size() == 3; }));
  EXPECT_THAT(listed(kuvari_bt_list_discovered),
              UnorderedElementsAre("AA:BB:CC:DD:EE:01 Headset", "00:11:22:33:44:55 InnerPrinter",
                                   "AA:BB:CC:DD:EE:02 Old printer"));

  EXPECT_EQ(kuvari_bt_scan_stop(), 0);
  EXPECT_EQ(mock_.calls("/org/bluez/hci0", "StopDiscovery"), 1);
  mock_.add_device("AA:BB:CC:DD:EE:03", "After the scan", {});
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(listed(kuvari_bt_list_discovered).size(), 3u) << "the list is kept, and no longer grows";

  ASSERT_EQ(kuvari_bt_scan_start(), 0);  // a new scan starts from the paired devices again
  EXPECT_THAT(listed(kuvari_bt_list_discovered), ElementsAre("AA:BB:CC:DD:EE:01 Headset"));
  kuvari_bt_scan_stop();
}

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

TEST_F(BluezBackend, ConnectWriteAndRemoteClose) {
  const std::string path = mock_.add_device(kPrinter, "InnerPrinter", {kSpp});
  mock_.pair_device(kPrinter);
  rfcomm_->accepting = {2};
  install();

  ASSERT_EQ(kuvari_bt_connect("00-11-22-33-44-55"), 0);
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1, 2)) << "no channel in BlueZ's records: the fallbacks in order";
  EXPECT_EQ(mock_.calls(path, "Connect"), 1);
  char address[32] = "";
  EXPECT_EQ(kuvari_bt_connected_address(address, sizeof address), 0);
  EXPECT_STREQ(address, kPrinter);

  std::vector<std::uint8_t> ticket(1300);
  std::iota(ticket.begin(), ticket.end(), 0);
  ASSERT_EQ(kuvari_bt_write(ticket.data(), ticket.size()), 1300);
  std::vector<std::uint8_t> received(1300);
  std::size_t got = 0;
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
  const std::vector<std::uint8_t> request{0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4};
  std::uint8_t answers[4] = {};

  // A printer that answers, in two pieces.
  std::thread answering([printer, &request] {
    if (receive(printer, request.size()) != request) return;
    const std::uint8_t first[] = {0x12, 0x32}, second[] = {0x12, 0x72};
    ::send(printer, first, sizeof first, 0);
    ::send(printer, second, sizeof second, 0);
  });
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 2000), 4);
  answering.join();
  EXPECT_THAT(answers, ElementsAre(0x12, 0x32, 0x12, 0x72));

  // A printer that stays silent: the request goes out, the wait ends at the bound.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 150), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(receive(printer, request.size()), request);

  // Its late answer is not taken for the next exchange's.
  const std::uint8_t late[] = {0x1a, 0x16, 0x12, 0x12};
  ::send(printer, late, sizeof late, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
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
  EXPECT_EQ(kuvari_bt_request_status(answers, sizeof answers, 150), -1);
}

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
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1, 2, 3));

  rfcomm_->tried.clear();
  rfcomm_->accepting = {1};
  EXPECT_EQ(kuvari_bt_connect("AA:BB:CC:DD:EE:03"), 0) << "no profile for BlueZ: the socket brings the link up";
  EXPECT_THAT(rfcomm_->tried, ElementsAre(1));
  EXPECT_EQ(kuvari_bt_is_connected(), 1);
  EXPECT_EQ(kuvari_bt_disconnect(), 0);
  EXPECT_EQ(kuvari_bt_is_connected(), 0);
}

TEST_F(BluezBackend, DefaultFrameworkIsBluezUnlessSimulationIsAsked) {
#ifndef KUVARI_BT_DEFAULT_IS_BLUEZ
  GTEST_SKIP() << "this build picked another framework (KUVARI_BT_FRAMEWORK)";
#endif
  testing_support::TempHome home;
  auto is_bluez = [] { return dynamic_cast<BluezFramework*>(make_default_framework().get()) != nullptr; };
  EXPECT_TRUE(is_bluez());

  ::setenv("KUVARI_BT_FRAMEWORK", "simulated", 1);
  EXPECT_FALSE(is_bluez());
  ::unsetenv("KUVARI_BT_FRAMEWORK");

  const auto dir = common::per_user_data_dir();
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
