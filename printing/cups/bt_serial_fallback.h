#pragma once
// Last resort of the USB road: the same bytes to a Bluetooth serial port.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace kuvari::printing::cups {

// "cu.BT-*" and "cu.Bluetooth*" entries of `dev_dir`, never "Incoming" ones,
// in byte order.
std::vector<std::filesystem::path> bt_serial_candidates(const std::filesystem::path& dev_dir);

// Writes to the first candidate that takes the bytes (9600 8N1; each step may stall
// for 3 s).
// The error is a detail for logs, not for the operator.
Result<void> try_bt_serial_fallback(const std::filesystem::path& dev_dir, std::span<const std::uint8_t> bytes);

}  // namespace kuvari::printing::cups
