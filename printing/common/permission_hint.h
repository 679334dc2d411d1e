#pragma once
// What to tell the operator when the system refuses a printer device for lack
// of permission: the step that fixes it on Linux, instead of the bare
// "Permission denied".
#include <string>
#include <string_view>

namespace kuvari::printing {

// Every permission message starts with this, so the interface can recognise it.
inline constexpr std::string_view kNoPermission = "Sem permissão para abrir ";

bool is_permission_errno(int errno_value);

// A serial port: membership of the dialout group.
std::string serial_permission_message(std::string_view path);

// A USB printer opened through libusb: the udev rule.
std::string usb_permission_message();

// The error text for a failed open of the serial port at `path`.
std::string serial_open_error(int errno_value, std::string_view path);

}  // namespace kuvari::printing
