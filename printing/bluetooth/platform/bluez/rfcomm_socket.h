#pragma once
// The kernel's RFCOMM sockets: a stream socket connected to a device's
// channel. The first connect to an unpaired printer may make BlueZ pair it.
#include <chrono>

#include "printing/bluetooth/platform/bluez/socket_channel.h"

namespace kuvari::printing::bluetooth::platform::bluez {

// Longest wait for the printer to answer the connect.
inline constexpr std::chrono::milliseconds kRfcommConnectTimeout{15'000};

RfcommConnector rfcomm_socket_connector(std::chrono::milliseconds timeout = kRfcommConnectTimeout);

}  // namespace kuvari::printing::bluetooth::platform::bluez
