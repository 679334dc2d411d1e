/*
 * Gives tests a private D-Bus system bus with BlueZ mocked on it. start launches dbus-daemon on a
 * socket in dir_, points DBUS_SYSTEM_BUS_ADDRESS at it for the code under test, launches
 * python3-dbusmock's bluez5 template and waits until org.bluez is owned; a setup failure is kept
 * in start_error_ rather than failing the test. The helpers then drive the mock over control_,
 * through the template's org.bluez.Mock methods or dbusmock's generic org.freedesktop.DBus.Mock
 * ones, and report a failed call through expect. The destructor closes the connection, stops both
 * processes and unsets the address.
 */
#include "printing/bluetooth/platform/bluez/testing/mock_bluez.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

// Passed to posix_spawn so children inherit the environment, including DBUS_SYSTEM_BUS_ADDRESS
// once set.
extern char** environ;

namespace kuvari::printing::bluetooth::platform::bluez::testing {
namespace {

constexpr const char* kMockInterface = "org.freedesktop.DBus.Mock";
constexpr const char* kBluezMockInterface = "org.bluez.Mock";

// Output goes to `log`, read only when something fails.
pid_t spawn(std::vector<std::string> argv, const std::filesystem::path& log) {
  // argv[0] must be an absolute path, as posix_spawn does no PATH search; stdout is appended to
  // `log` and stderr joins it. Returns -1 when the spawn fails.
  std::vector<char*> args;
  for (auto& arg : argv) args.push_back(arg.data());
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  ::posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? pid : -1;
}

// SIGTERM then waitpid, so the child is reaped before the test goes on; a pid from a failed spawn
// is skipped.
void stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  ::waitpid(pid, nullptr, 0);
}

// Polls every 25 ms for up to 400 tries, about ten seconds.
template <class Condition>
bool wait_for(Condition condition) {
  for (int i = 0; i < 400; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

// A system-type bus listening only on `socket`, with a default policy letting any client own any
// name and send anywhere, so the mock can claim org.bluez.
std::string bus_config(const std::filesystem::path& socket) {
  return "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN\"\n"
         " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
         "<busconfig><type>system</type><listen>unix:path=" +
         socket.string() +
         "</listen><auth>EXTERNAL</auth>"
         "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
         "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
}

}  // namespace

MockBluez::MockBluez() {
  start();
}

MockBluez::~MockBluez() {
  // The control connection goes before the bus it uses is stopped; unsetting the address keeps
  // later code from reaching a bus that is gone.
  control_.reset();
  stop(mock_pid_);
  stop(bus_pid_);
  ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
}

void MockBluez::start() {
  const auto socket = dir_ / "system_bus_socket";
  std::ofstream(dir_ / "bus.conf") << bus_config(socket);
  bus_pid_ = spawn({"/usr/bin/dbus-daemon", "--config-file=" + (dir_ / "bus.conf").string(), "--nofork", "--nopidfile"},
                   dir_ / "dbus-daemon.log");
  // The socket file appearing is taken as the daemon being ready for connections.
  if (bus_pid_ < 0 || !wait_for([&] { return std::filesystem::exists(socket); })) {
    start_error_ = "dbus-daemon did not start";
    return;
  }
  const std::string address = "unix:path=" + socket.string();
  ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address.c_str(), 1);
  // Spawned after setenv, so --system reaches the private bus through the inherited address.
  mock_pid_ = spawn({"/usr/bin/python3", "-m", "dbusmock", "--system", "--template", "bluez5"}, dir_ / "dbusmock.log");
  control_.reset(g_dbus_connection_new_for_address_sync(
      address.c_str(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, nullptr));
  // NameHasOwner is asked until org.bluez is owned, i.e. the template is ready for calls; a
  // missing reply counts as not yet.
  const bool up =
      control_ && wait_for([&] {
        gvariant_ptr reply{g_dbus_connection_call_sync(
            control_.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
            g_variant_new("(s)", "org.bluez"), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 1'000, nullptr, nullptr)};
        gboolean owned = FALSE;
        if (reply) g_variant_get(reply.get(), "(b)", &owned);
        return owned == TRUE;
      });
  if (!up) start_error_ = "python3-dbusmock's bluez5 template did not come up";
}

// Five-second timeout per call; the GError is owned so it is freed on both paths, and its message
// becomes the CallError's.
CallResult<gvariant_ptr> MockBluez::mock_call(const std::string& path, const char* interface, const char* method,
                                              GVariant* parameters) {
  GError* error = nullptr;
  gvariant_ptr reply{g_dbus_connection_call_sync(control_.get(), "org.bluez", path.c_str(), interface, method,
                                                 parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, 5'000, nullptr, &error)};
  gerror_ptr owned(error);
  if (!reply) return std::unexpected(CallError{"", error != nullptr ? error->message : "no reply"});
  return reply;
}

void MockBluez::expect(CallResult<gvariant_ptr> result, const char* what) {
  // ASSERT_TRUE returns only from expect, so a failed call marks the test failed while the caller
  // carries on.
  ASSERT_TRUE(result) << what << ": " << result.error().message;
}

// e.g. "AA:BB:CC:DD:EE:FF" becomes /org/bluez/hci0/dev_AA_BB_CC_DD_EE_FF, the path the other
// helpers use for devices under hci0.
std::string MockBluez::device_path(const std::string& address) {
  std::string name = address;
  std::ranges::replace(name, ':', '_');
  return "/org/bluez/hci0/dev_" + name;
}

// The other helpers assume the adapter hci0 added here.
void MockBluez::add_adapter() {
  expect(mock_call("/", kBluezMockInterface, "AddAdapter", g_variant_new("(ss)", "hci0", "kuvari-test")), "AddAdapter");
}

void MockBluez::remove_adapter() {
  expect(mock_call("/", kBluezMockInterface, "RemoveAdapter", g_variant_new("(s)", "hci0")), "RemoveAdapter");
}

void MockBluez::set_powered(bool powered) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "Powered", g_variant_new_boolean(powered));
  // Goes through dbusmock's generic UpdateProperties on org.bluez.Adapter1 of hci0.
  expect(mock_call("/org/bluez/hci0", kMockInterface, "UpdateProperties",
                   g_variant_new("(sa{sv})", "org.bluez.Adapter1", &properties)),
         "set Powered");
}

std::string MockBluez::add_device(const std::string& address, const std::string& name,
                                  const std::vector<std::string>& uuids) {
  // The device is added first and its UUIDs set by a second call; returns its object path.
  expect(
      mock_call("/", kBluezMockInterface, "AddDevice", g_variant_new("(sss)", "hci0", address.c_str(), name.c_str())),
      "AddDevice");
  GVariantBuilder list;
  g_variant_builder_init(&list, G_VARIANT_TYPE_STRING_ARRAY);
  for (const auto& uuid : uuids) g_variant_builder_add(&list, "s", uuid.c_str());
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "UUIDs", g_variant_builder_end(&list));
  expect(mock_call(device_path(address), kMockInterface, "UpdateProperties",
                   g_variant_new("(sa{sv})", "org.bluez.Device1", &properties)),
         "set UUIDs");
  return device_path(address);
}

void MockBluez::pair_device(const std::string& address) {
  // The template's pairing also replaces the UUIDs with a phone's.
  expect(mock_call("/", kBluezMockInterface, "PairDevice", g_variant_new("(ssi)", "hci0", address.c_str(), 0)),
         "PairDevice");
}

void MockBluez::remove_device(const std::string& address) {
  // Goes through org.bluez.Adapter1's RemoveDevice rather than the mock interface.
  expect(mock_call("/org/bluez/hci0", "org.bluez.Adapter1", "RemoveDevice",
                   g_variant_new("(o)", device_path(address).c_str())),
         "RemoveDevice");
}

void MockBluez::set_rssi(const std::string& address, std::int16_t rssi) {
  GVariantBuilder properties;
  g_variant_builder_init(&properties, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&properties, "{sv}", "RSSI", g_variant_new_int16(rssi));
  expect(mock_call(device_path(address), kMockInterface, "UpdateProperties",
                   g_variant_new("(sa{sv})", "org.bluez.Device1", &properties)),
         "set RSSI");
}

void MockBluez::override_method(const std::string& address, const std::string& method, const std::string& code) {
  // Replaces `method` on the device's org.bluez.Device1 with `code`, run by dbusmock; the empty
  // signatures declare no arguments and no return value.
  expect(mock_call(device_path(address), kMockInterface, "AddMethod",
                   g_variant_new("(sssss)", "org.bluez.Device1", method.c_str(), "", "", code.c_str())),
         "AddMethod");
}

int MockBluez::calls(const std::string& path, const std::string& method) {
  // Counts the children of GetMethodCalls' first reply value; -1 when the query itself fails.
  auto reply = mock_call(path, kMockInterface, "GetMethodCalls", g_variant_new("(s)", method.c_str()));
  if (!reply) return -1;
  gvariant_ptr list{g_variant_get_child_value(reply->get(), 0)};
  return static_cast<int>(g_variant_n_children(list.get()));
}

}  // namespace kuvari::printing::bluetooth::platform::bluez::testing
