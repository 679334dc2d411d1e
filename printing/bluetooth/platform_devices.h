#pragma once
// From the platform layer's fixed-size records to BtDevice values.
#include <cstddef>
#include <span>
#include <string>

#include "printing/bluetooth/bt_device.h"
#include "printing/bluetooth/platform/kuvari_bt.h"

namespace kuvari::printing::bluetooth {

inline constexpr std::size_t kMaxDevices = 64;

// Text up to the first NUL (or the buffer's end), decoded leniently as UTF-8.
std::string cstr_from_buf(std::span<const char> buffer);

// At most 64 records and at most `count`; records without an address are
// skipped; scored and ordered.
std::vector<BtDevice> to_devices(std::span<const kuvari_bt_device> records, std::size_t count);

}  // namespace kuvari::printing::bluetooth
