/*
 * Wraps a private GDBus connection to the system bus for BlueZ. Synchronous method calls go
 * through call(), which objects() and device() use for GetManagedObjects and Properties.GetAll
 * before handing the replies to the decoders. The constructor starts a thread that runs its own
 * main context and subscribes there to InterfacesAdded and to device PropertiesChanged. Each
 * relevant signal is turned, through device(), into a DeviceInfo passed to every registered
 * listener. The destructor stops that loop, joins the thread, frees the loop and context and
 * closes the connection.
 */
#include "printing/bluetooth/platform/bluez/bluez_bus.h"

#include <cstring>
#include <vector>

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

constexpr const char* kBluezName = "org.bluez";

// The error is owned from the first line, so it is freed on every path. The name is empty when the
// error did not come from the remote peer, and a null error becomes a generic Failed.
CallError to_call_error(GError* error) {
  gerror_ptr owned(error);
  if (error == nullptr) return {"org.freedesktop.DBus.Error.Failed", "unknown error"};
  gchar_ptr remote{g_dbus_error_get_remote_error(error)};
  return {remote ? remote.get() : "", error->message != nullptr ? error->message : ""};
}

// Any failure, including no reply within 2 seconds, counts as BlueZ not running.
bool bluez_is_running(GDBusConnection* connection) {
  GError* error = nullptr;
  gvariant_ptr reply{g_dbus_connection_call_sync(
      connection, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
      g_variant_new("(s)", kBluezName), G_VARIANT_TYPE("(b)"), G_DBUS_CALL_FLAGS_NONE, 2'000, nullptr, &error)};
  gerror_ptr owned(error);
  gboolean has_owner = FALSE;
  if (reply) g_variant_get(reply.get(), "(b)", &has_owner);
  return has_owner;
}

}  // namespace

std::shared_ptr<BluezBus> BluezBus::connect_system() {
  GError* error = nullptr;
  gchar_ptr address{g_dbus_address_get_for_bus_sync(G_BUS_TYPE_SYSTEM, nullptr, &error)};
  gerror_ptr address_error(error);
  if (!address) return nullptr;
  // A private connection: the shared one would outlive a bus that tests restart.
  error = nullptr;
  gobject_ptr<GDBusConnection> connection{g_dbus_connection_new_for_address_sync(
      address.get(),
      static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                        G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
      nullptr, nullptr, &error)};
  gerror_ptr connection_error(error);
  // Returns null both when the connection fails and when "org.bluez" has no owner, so callers
  // cannot tell the two apart.
  if (!connection || !bluez_is_running(connection.get())) return nullptr;
  // With exit-on-close off, losing the bus closes this connection without ending the process.
  g_dbus_connection_set_exit_on_close(connection.get(), FALSE);
  return std::make_shared<BluezBus>(std::move(connection));
}

BluezBus::BluezBus(gobject_ptr<GDBusConnection> connection)
    : connection_(std::move(connection)), context_(g_main_context_new()), loop_(g_main_loop_new(context_, FALSE)) {
  // The constructor blocks until the thread has subscribed, so no signal sent after construction
  // is missed. The thread touches `ready` only before releasing it, which is why a stack semaphore
  // is enough.
  std::binary_semaphore ready{0};
  thread_ = std::thread([this, &ready] { run_signal_thread(ready); });
  ready.acquire();
}

BluezBus::~BluezBus() {
  // The quit runs on the loop's own context. join() then waits for the unsubscribes in
  // run_signal_thread, and only after that are the loop, the context and the connection released.
  g_main_context_invoke(
      context_,
      [](gpointer loop) {
        g_main_loop_quit(static_cast<GMainLoop*>(loop));
        return G_SOURCE_REMOVE;
      },
      loop_);
  thread_.join();
  g_main_loop_unref(loop_);
  g_main_context_unref(context_);
  g_dbus_connection_close_sync(connection_.get(), nullptr, nullptr);
}

// Signals are delivered to the context that was the thread's default when
// they were subscribed, so subscribing happens here.
void BluezBus::run_signal_thread(std::binary_semaphore& ready) {
  g_main_context_push_thread_default(context_);
  const guint added = g_dbus_connection_signal_subscribe(
      connection_.get(), kBluezName, "org.freedesktop.DBus.ObjectManager", "InterfacesAdded", nullptr, nullptr,
      G_DBUS_SIGNAL_FLAGS_NONE, &BluezBus::on_interfaces_added, this, nullptr);
  const guint changed = g_dbus_connection_signal_subscribe(
      connection_.get(), kBluezName, "org.freedesktop.DBus.Properties", "PropertiesChanged", nullptr, kDeviceInterface,
      G_DBUS_SIGNAL_FLAGS_NONE, &BluezBus::on_properties_changed, this, nullptr);
  ready.release();
  g_main_loop_run(loop_);
  g_dbus_connection_signal_unsubscribe(connection_.get(), added);
  g_dbus_connection_signal_unsubscribe(connection_.get(), changed);
  g_main_context_pop_thread_default(context_);
}

void BluezBus::on_interfaces_added(GDBusConnection*, const char*, const char*, const char*, const char*,
                                   GVariant* parameters, gpointer self) {
  // Payloads of any other shape are ignored.
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(oa{sa{sv}})"))) return;
  const char* path = nullptr;
  GVariant* interfaces = nullptr;
  // "&o" borrows the path from parameters, while "@" returns a new reference to the interfaces
  // dictionary, owned on the next line.
  g_variant_get(parameters, "(&o@a{sa{sv}})", &path, &interfaces);
  gvariant_ptr owned(interfaces);
  // Only objects that carry the device interface notify, so new adapters and other objects are
  // ignored.
  gvariant_ptr device{g_variant_lookup_value(interfaces, kDeviceInterface, nullptr)};
  if (device) static_cast<BluezBus*>(self)->notify(path);
}

void BluezBus::on_properties_changed(GDBusConnection*, const char*, const char* path, const char*, const char*,
                                     GVariant* parameters, gpointer self) {
  if (!g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sa{sv}as)"))) return;
  // The subscription already filters arg0 to the device interface. Child 1 is the
  // changed-properties dictionary, and only a change that includes RSSI notifies.
  gvariant_ptr changed{g_variant_get_child_value(parameters, 1)};
  gvariant_ptr rssi{g_variant_lookup_value(changed.get(), "RSSI", nullptr)};
  if (rssi) static_cast<BluezBus*>(self)->notify(path);
}

void BluezBus::notify(const std::string& device_path) {
  // The listeners are copied under the lock and called outside it. A listener can then add or
  // remove listeners without deadlock, and the bus read in device() never runs while the mutex is
  // held.
  std::vector<Listener> listeners;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [id, listener] : listeners_) listeners.push_back(listener);
  }
  if (listeners.empty()) return;
  // The device is read once and the same DeviceInfo goes to every listener.
  auto found = device(device_path);
  if (!found) return;  // gone again, or BlueZ did not answer
  for (const auto& listener : listeners) listener(*found);
}

int BluezBus::add_listener(Listener listener) {
  std::lock_guard lock(mutex_);
  // Ids start at 1 and are never reused by the same bus.
  listeners_.emplace(++next_listener_, std::move(listener));
  return next_listener_;
}

void BluezBus::remove_listener(int id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

CallResult<gvariant_ptr> BluezBus::call(const std::string& path, const char* interface, const char* method,
                                        GVariant* parameters, int timeout_ms) {
  GError* error = nullptr;
  // With no expected reply type, any reply is accepted, so objects() and device() check the type
  // themselves.
  gvariant_ptr reply{g_dbus_connection_call_sync(connection_.get(), kBluezName, path.c_str(), interface, method,
                                                 parameters, nullptr, G_DBUS_CALL_FLAGS_NONE, timeout_ms, nullptr,
                                                 &error)};
  // A null reply means error was set; to_call_error takes ownership of it.
  if (!reply) return std::unexpected(to_call_error(error));
  return reply;
}

CallResult<Objects> BluezBus::objects() {
  auto reply = call("/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects");
  if (!reply) return std::unexpected(reply.error());
  if (!g_variant_is_of_type(reply->get(), G_VARIANT_TYPE("(a{oa{sa{sv}}})"))) {
    return std::unexpected(CallError{"", "unexpected reply to GetManagedObjects"});
  }
  gvariant_ptr tree{g_variant_get_child_value(reply->get(), 0)};
  return decode_objects(tree.get());
}

CallResult<DeviceInfo> BluezBus::device(const std::string& path) {
  auto reply = call(path, "org.freedesktop.DBus.Properties", "GetAll", g_variant_new("(s)", kDeviceInterface));
  if (!reply) return std::unexpected(reply.error());
  if (!g_variant_is_of_type(reply->get(), G_VARIANT_TYPE("(a{sv})"))) {
    return std::unexpected(CallError{"", "unexpected reply to GetAll"});
  }
  gvariant_ptr properties{g_variant_get_child_value(reply->get(), 0)};
  return decode_device(path, properties.get());
}

}  // namespace kuvari::printing::bluetooth::platform::bluez
