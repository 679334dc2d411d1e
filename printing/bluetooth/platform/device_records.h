#pragma once
// Device records: the discovered list a scan fills, the lookup of a device by its address, and the
// C records the layer hands out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "printing/bluetooth/platform/framework.h"
#include "printing/bluetooth/platform/kuvari_bt.h"

namespace kuvari::printing::bluetooth::platform::layer {

// The paired devices until a scan runs, then what it found.
std::vector<DevicePtr> discovered_devices(Framework& fw);
// A scan's report; one of an older scan is dropped.
void on_device_found(std::uint64_t generation, const DevicePtr& device);
// The device with this address (any notation), known to the framework, paired or discovered.
DevicePtr device_by_address(Framework& fw, const char* address);

// `text` cut to `size` - 1 bytes and terminated.
void copy_text(char* out, std::size_t size, const std::string& text);
int fill_devices(kuvari_bt_device* out, int capacity, const std::vector<DevicePtr>& devices);

}  // namespace kuvari::printing::bluetooth::platform::layer
