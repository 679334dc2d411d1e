#pragma once
// A private system bus with python-dbusmock's BlueZ template on it, started
// for one test and stopped after it. DBUS_SYSTEM_BUS_ADDRESS points at it
// while it lives, so the backend finds it as it would find bluetoothd.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "base/testing/temp_dir.h"
#include "printing/bluetooth/platform/bluez/bluez_bus.h"

namespace kuvari::printing::bluetooth::platform::bluez::testing {

class MockBluez {
 public:
  MockBluez();
  ~MockBluez();
  MockBluez(const MockBluez&) = delete;
  MockBluez& operator=(const MockBluez&) = delete;

  // Empty when the bus and the mock came up; otherwise why not.
  const std::string& start_error() const { return start_error_; }

  void add_adapter();  // "hci0", powered
  void remove_adapter();
  void set_powered(bool powered);
  // A device on hci0, unpaired, with the given service classes; returns its object path.
  std::string add_device(const std::string& address, const std::string& name, const std::vector<std::string>& uuids);
  void pair_device(const std::string& address);
  void remove_device(const std::string& address);  // BlueZ forgets it
  void set_rssi(const std::string& address, std::int16_t rssi);
  // Replaces a device method with Python code run by the mock (e.g. one that raises).
  void override_method(const std::string& address, const std::string& method, const std::string& code);
  // How often the mock saw `method` called on the object at `path`.
  int calls(const std::string& path, const std::string& method);

  static std::string device_path(const std::string& address);

 private:
  CallResult<gvariant_ptr> mock_call(const std::string& path, const char* interface, const char* method,
                                     GVariant* parameters);
  void start();
  void expect(CallResult<gvariant_ptr> result, const char* what);

  kuvari::testing_support::TempDir folder_{"kuvari-mock-bluez"};
  std::filesystem::path dir_ = folder_.path();
  pid_t bus_pid_ = -1;
  pid_t mock_pid_ = -1;
  gobject_ptr<GDBusConnection> control_;
  std::string start_error_;
};

}  // namespace kuvari::printing::bluetooth::platform::bluez::testing
