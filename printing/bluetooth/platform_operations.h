#pragma once
// The platform layer's calls as the commands use them: status codes turned
// into BtError values. Each call may block (run it on a worker thread).
#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "printing/bluetooth/bt_device.h"
#include "printing/bluetooth/bt_error.h"
#include "printing/common/printer_status.h"

namespace kuvari::printing::bluetooth {

template <class T>
using BtResult = std::expected<T, BtError>;

struct ConnectionStatus {
  bool connected = false;
  std::optional<std::string> device_id;
  std::optional<std::string> device_name;
};

bool adapter_powered();
BtResult<void> scan_start();
void scan_stop();
BtResult<std::vector<BtDevice>> list_devices();
BtResult<void> pair(const std::string& address);
BtResult<void> connect(const std::string& address);
void disconnect();
ConnectionStatus connection_status();
BtResult<void> print_raw(std::span<const std::uint8_t> bytes);
// The address of the device the open channel leads to, if any.
std::optional<std::string> connected_address();
// Asks the connected printer for its status; no answer within `bound` reads as silent.
BtResult<printing::StatusReading> request_status(std::chrono::milliseconds bound);

}  // namespace kuvari::printing::bluetooth
