#pragma once
// What the backend reads of BlueZ's object tree: adapters and devices with the
// properties it uses, decoded from the D-Bus replies.
#include <gio/gio.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kuvari::printing::bluetooth::platform::bluez {

inline constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
inline constexpr const char* kDeviceInterface = "org.bluez.Device1";

struct AdapterInfo {
  std::string path;
  bool powered = false;
};

struct DeviceInfo {
  std::string path;
  std::string adapter;  // object path of the adapter it belongs to
  std::string address;  // "AA:BB:CC:DD:EE:FF"
  std::optional<std::string> name;
  bool paired = false;
  bool connected = false;
  std::vector<std::string> uuids;  // service classes, 128-bit text form
  std::optional<std::int16_t> rssi;
};

struct Objects {
  std::vector<AdapterInfo> adapters;  // ordered by path: the first is the default one
  std::vector<DeviceInfo> devices;
  const AdapterInfo* default_adapter() const { return adapters.empty() ? nullptr : &adapters.front(); }
};

// From the a{sv} of org.bluez.Device1.
DeviceInfo decode_device(std::string path, GVariant* properties);
// From the a{oa{sa{sv}}} of GetManagedObjects.
Objects decode_objects(GVariant* managed_objects);

}  // namespace kuvari::printing::bluetooth::platform::bluez
