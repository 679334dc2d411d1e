/*
 * Turns BlueZ's D-Bus replies into the plain adapter and device records the backend uses.
 * decode_objects walks the GetManagedObjects reply and decodes the Adapter1 and Device1 interfaces
 * of each object; an object can have both, and one with neither adds nothing. It then sorts both
 * lists by path, so the first adapter is the default one. decode_device also handles a single
 * Device1 property dictionary on its own. The helpers turn a key that is missing or has the wrong
 * type into nullopt, false or an empty list instead of an error.
 */
#include "printing/bluetooth/platform/bluez/bluez_objects.h"

#include <algorithm>

#include "base/glib_ptr.h"

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

std::optional<std::string> string_property(GVariant* properties, const char* key) {
  const char* value = nullptr;
  // "&s" borrows the string from the variant, so it is copied into a std::string before the
  // variant can be released.
  if (!g_variant_lookup(properties, key, "&s", &value) || value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> path_property(GVariant* properties, const char* key) {
  const char* value = nullptr;
  if (!g_variant_lookup(properties, key, "&o", &value) || value == nullptr) return std::nullopt;
  return std::string(value);
}

bool bool_property(GVariant* properties, const char* key) {
  gboolean value = FALSE;
  // true only when the key is present, is a boolean and holds TRUE.
  return g_variant_lookup(properties, key, "b", &value) && value;
}

std::vector<std::string> string_list_property(GVariant* properties, const char* key) {
  std::vector<std::string> list;
  GVariantIter* iter = nullptr;
  // The lookup allocates the iterator, so it is freed after the loop.
  if (!g_variant_lookup(properties, key, "as", &iter)) return list;
  const char* item = nullptr;
  while (g_variant_iter_next(iter, "&s", &item)) list.emplace_back(item);
  g_variant_iter_free(iter);
  return list;
}

}  // namespace

DeviceInfo decode_device(std::string path, GVariant* properties) {
  DeviceInfo device;
  device.path = std::move(path);
  device.adapter = path_property(properties, "Adapter").value_or("");
  device.address = string_property(properties, "Address").value_or("");
  // Alias is the name the user gave it, else the device's own; without a
  // Name BlueZ makes the alias up from the address.
  if (auto own = string_property(properties, "Name")) device.name = string_property(properties, "Alias").value_or(*own);
  device.paired = bool_property(properties, "Paired");
  device.connected = bool_property(properties, "Connected");
  device.uuids = string_list_property(properties, "UUIDs");
  gint16 rssi = 0;
  // RSSI is an int16 ("n"); when the key is missing, rssi stays empty.
  if (g_variant_lookup(properties, "RSSI", "n", &rssi)) device.rssi = rssi;
  return device;
}

Objects decode_objects(GVariant* managed_objects) {
  Objects objects;
  GVariantIter iter;
  g_variant_iter_init(&iter, managed_objects);
  const char* path = nullptr;
  GVariant* interfaces = nullptr;
  // "&o" borrows the path, while "@a{sa{sv}}" returns a new reference to the interfaces, which
  // owned releases at the end of each pass.
  while (g_variant_iter_next(&iter, "{&o@a{sa{sv}}}", &path, &interfaces)) {
    gvariant_ptr owned(interfaces);
    if (gvariant_ptr adapter{g_variant_lookup_value(interfaces, kAdapterInterface, G_VARIANT_TYPE_VARDICT)}) {
      objects.adapters.push_back({path, bool_property(adapter.get(), "Powered")});
    }
    if (gvariant_ptr device{g_variant_lookup_value(interfaces, kDeviceInterface, G_VARIANT_TYPE_VARDICT)}) {
      objects.devices.push_back(decode_device(path, device.get()));
    }
  }
  // Sorting by path makes the default adapter the one whose path sorts first, for example
  // /org/bluez/hci0 before /org/bluez/hci1.
  std::ranges::sort(objects.adapters, {}, &AdapterInfo::path);
  std::ranges::sort(objects.devices, {}, &DeviceInfo::path);
  return objects;
}

}  // namespace kuvari::printing::bluetooth::platform::bluez
