#pragma once
// The channel to the printer, on the worker: connect (baseband, SDP, the serial port's RFCOMM
// channels in turn), write in chunks, and one status exchange over what the far end sends.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "printing/bluetooth/platform/run_loop.h"

namespace kuvari::printing::bluetooth::platform::layer {

// KUVARI_BT_OK or the connect's KUVARI_BT_ERR_ code.
int connect_on_worker(const std::string& address);
// The byte count written, or a KUVARI_BT_ERR_ code.
int write_on_worker(const std::vector<std::uint8_t>& bytes);
// How many answer bytes arrived within `timeout`, or a KUVARI_BT_ERR_ code.
int request_status_on_worker(std::span<std::uint8_t> answers, Seconds timeout);

}  // namespace kuvari::printing::bluetooth::platform::layer
