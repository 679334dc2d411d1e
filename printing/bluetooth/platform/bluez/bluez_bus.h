#pragma once
// One private connection to the system bus where BlueZ lives: method calls on
// any thread, and a thread of its own that receives the object manager's
// signals and tells the listeners which device was seen.
#include <gio/gio.h>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <thread>

#include "base/glib_ptr.h"
#include "printing/bluetooth/platform/bluez/bluez_objects.h"

namespace kuvari::printing::bluetooth::platform::bluez {

struct CallError {
  std::string name;  // the D-Bus error name, e.g. "org.bluez.Error.AlreadyExists"
  std::string message;
};
template <class T>
using CallResult = std::expected<T, CallError>;

inline constexpr int kCallTimeoutMs = 25'000;

class BluezBus {
 public:
  // Null when the system bus cannot be reached or nobody owns "org.bluez".
  static std::shared_ptr<BluezBus> connect_system();

  explicit BluezBus(gobject_ptr<GDBusConnection> connection);
  ~BluezBus();
  BluezBus(const BluezBus&) = delete;
  BluezBus& operator=(const BluezBus&) = delete;

  CallResult<Objects> objects();
  CallResult<DeviceInfo> device(const std::string& path);
  // `parameters` may be floating; it is consumed.
  CallResult<gvariant_ptr> call(const std::string& path, const char* interface, const char* method,
                                GVariant* parameters = nullptr, int timeout_ms = kCallTimeoutMs);

  // Called on the signal thread with a device that appeared or whose signal
  // strength changed (it was seen by a discovery), already read from the bus
  // there, so whoever receives it has no bus call left to make.
  using Listener = std::function<void(const DeviceInfo& device)>;
  int add_listener(Listener listener);
  void remove_listener(int id);

 private:
  void run_signal_thread(std::binary_semaphore& ready);
  void notify(const std::string& device_path);
  static void on_interfaces_added(GDBusConnection*, const char*, const char*, const char*, const char*,
                                  GVariant* parameters, gpointer self);
  static void on_properties_changed(GDBusConnection*, const char*, const char* path, const char*, const char*,
                                    GVariant* parameters, gpointer self);

  gobject_ptr<GDBusConnection> connection_;
  GMainContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  std::thread thread_;
  std::mutex mutex_;
  std::map<int, Listener> listeners_;
  int next_listener_ = 0;
};

}  // namespace kuvari::printing::bluetooth::platform::bluez
