#pragma once
// The USB bus through libusb's default context.
#include <memory>

#include "printing/cups/usb_direct/usb_bus.h"

namespace kuvari::printing::cups::usb_direct {

// Error: the libusb code when the library cannot be initialised.
UsbResult<std::unique_ptr<UsbBus>> open_libusb_bus();

}  // namespace kuvari::printing::cups::usb_direct
