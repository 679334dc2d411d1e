/*
 * Builds the connector that opens an RFCOMM socket to a device address and channel. The address
 * text is parsed into the kernel's byte order, and a non-blocking socket is connected. If the
 * connect is still in progress, the socket is polled for writability up to the timeout, and its
 * SO_ERROR then gives the connect's outcome. The descriptor handed back is still non-blocking.
 */
#include "printing/bluetooth/platform/bluez/rfcomm_socket.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <optional>

#include "base/errno_text.h"

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

// The kernel's protocol number for RFCOMM sockets, given here so that no Bluetooth header is
// needed.
constexpr int kBtProtoRfcomm = 3;

// The kernel's struct sockaddr_rc; declared here so the build needs no
// Bluetooth development headers.
struct RfcommAddress {
  sa_family_t family = AF_BLUETOOTH;
  std::array<std::uint8_t, 6> device{};  // least significant byte first
  std::uint8_t channel = 0;
};

// Accepts exactly 17 characters, with ':' or '-' as separators, which may be mixed. For example,
// "00:11:22:33:44:55" gives bytes 55 44 33 22 11 00, last pair first.
std::optional<std::array<std::uint8_t, 6>> parse_address(const std::string& text) {
  if (text.size() != 17) return std::nullopt;
  std::array<std::uint8_t, 6> bytes{};
  for (std::size_t i = 0; i < 6; ++i) {
    const char* first = text.data() + i * 3;
    if (i < 5 && first[2] != ':' && first[2] != '-') return std::nullopt;
    std::uint8_t value = 0;
    auto [end, error] = std::from_chars(first, first + 2, value, 16);
    if (error != std::errc{} || end != first + 2) return std::nullopt;
    bytes[5 - i] = value;
  }
  return bytes;
}

std::string system_error(const char* what) {
  return std::string(what) + ": " + errno_text(errno);
}

Result<void> wait_connected(int fd, std::chrono::milliseconds timeout) {
  pollfd out{fd, POLLOUT, 0};
  int ready = 0;
  do {
    // An interrupted poll is retried with the full timeout again, so the total wait can exceed the
    // timeout.
    ready = ::poll(&out, 1, static_cast<int>(timeout.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready == 0) return fail("RFCOMM connect: timed out");
  if (ready < 0) return fail(system_error("RFCOMM connect"));
  int error = 0;
  socklen_t size = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0) return fail(system_error("RFCOMM connect"));
  // SO_ERROR holds the outcome of the non-blocking connect, such as a refusal, even though poll
  // reported the socket ready.
  if (error != 0) return fail(std::string("RFCOMM connect: ") + errno_text(error));
  return {};
}

}  // namespace

RfcommConnector rfcomm_socket_connector(std::chrono::milliseconds timeout) {
  return [timeout](const std::string& address, std::uint8_t channel) -> Result<UniqueFd> {
    auto device = parse_address(address);
    if (!device) return fail("RFCOMM connect: invalid address " + address);
    UniqueFd fd(::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, kBtProtoRfcomm));
    if (!fd) return fail(system_error("RFCOMM socket"));
    RfcommAddress target{.device = *device, .channel = channel};
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) != 0) {
      // EINPROGRESS is the usual answer for a non-blocking connect; any other error ends the
      // attempt at once.
      if (errno != EINPROGRESS) return fail(system_error("RFCOMM connect"));
      if (auto connected = wait_connected(fd.get(), timeout); !connected) return fail(connected.error());
    }
    return fd;
  };
}

}  // namespace kuvari::printing::bluetooth::platform::bluez
