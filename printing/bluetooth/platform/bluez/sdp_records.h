#pragma once
// A device's service records, read from its own SDP server with BlueZ's
// libbluetooth. BlueZ's D-Bus interface shows only the service classes, not
// the RFCOMM channel the printer's serial port listens on.
#include <chrono>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"
#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform::bluez {

// Every service record of the device at `address` ("AA:BB:CC:DD:EE:FF"), or
// why they could not be read. The real one is libbluetooth's below; tests hand
// in a stand-in.
using ServiceReader = std::function<Result<std::vector<ServiceRecord>>(const std::string& address)>;

// Longest read, paging included; below the layer's wait for SDP, so the read
// is over before the RFCOMM connect pages the printer.
inline constexpr std::chrono::milliseconds kSdpReadTimeout{5'000};

ServiceReader libbluetooth_service_reader(std::chrono::milliseconds timeout = kSdpReadTimeout);

// The AttributeLists of a ServiceSearchAttribute response: a sequence holding
// one attribute sequence per record. Each record keeps its name, RFCOMM
// channel and service class list.
Result<std::vector<ServiceRecord>> decode_attribute_lists(std::span<const std::uint8_t> bytes);

}  // namespace kuvari::printing::bluetooth::platform::bluez
