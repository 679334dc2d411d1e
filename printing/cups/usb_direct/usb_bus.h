#pragma once
// The few USB operations the direct writer needs, so that matching, endpoint
// choice and retries can run without hardware. Error values are libusb codes.
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

namespace kuvari::printing::cups::usb_direct {

template <class T>
using UsbResult = std::expected<T, int>;

struct DeviceDescriptor {
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::uint8_t manufacturer_index = 0;
  std::uint8_t product_index = 0;
  std::uint8_t serial_index = 0;
};

struct EndpointInfo {
  std::uint8_t address = 0;     // bit 7 set: IN
  std::uint8_t attributes = 0;  // low two bits: transfer type (2 = bulk)
  std::uint16_t max_packet_size = 0;
};

// USB interface class of printers.
inline constexpr std::uint8_t kPrinterClass = 7;

struct AltSettingInfo {
  std::uint8_t interface_number = 0;
  std::uint8_t interface_class = 0;
  std::vector<EndpointInfo> endpoints;
};

struct InterfaceInfo {
  std::vector<AltSettingInfo> alt_settings;
};

struct ConfigInfo {
  std::vector<InterfaceInfo> interfaces;
};

// An open device; the destructor closes it.
class UsbHandle {
 public:
  virtual ~UsbHandle() = default;
  // The descriptor's bytes as read in ASCII into a buffer of `capacity`.
  virtual UsbResult<std::string> string_ascii(std::uint8_t index, std::size_t capacity) = 0;
  virtual int set_auto_detach_kernel_driver(bool enable) = 0;
  virtual int claim_interface(int number) = 0;
  virtual int release_interface(int number) = 0;
  virtual int clear_halt(std::uint8_t endpoint) = 0;
  virtual int control_transfer(std::uint8_t request_type, std::uint8_t request, std::uint16_t value,
                               std::uint16_t index, unsigned timeout_ms) = 0;
  virtual int bulk_transfer(std::uint8_t endpoint, const std::uint8_t* data, int length, int* transferred,
                            unsigned timeout_ms) = 0;
  // A bulk IN transfer into `data` (the printer's answers).
  virtual int bulk_read(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred,
                        unsigned timeout_ms) = 0;
};

// A device on the bus, referenced while this object lives.
class UsbDevice {
 public:
  virtual ~UsbDevice() = default;
  virtual UsbResult<DeviceDescriptor> descriptor() = 0;
  virtual UsbResult<ConfigInfo> active_config() = 0;
  virtual UsbResult<ConfigInfo> config(std::uint8_t index) = 0;
  virtual UsbResult<std::unique_ptr<UsbHandle>> open() = 0;
  // Where the device sits on the bus now ("<bus>-<address>"); a device that
  // is unplugged and plugged in again gets a new address.
  virtual std::string location() = 0;
};

class UsbBus {
 public:
  virtual ~UsbBus() = default;
  // In the library's order.
  virtual UsbResult<std::vector<std::unique_ptr<UsbDevice>>> devices() = 0;
};

// libusb result codes used by the writer.
inline constexpr int kUsbSuccess = 0;
inline constexpr int kUsbErrorIo = -1;
inline constexpr int kUsbErrorAccess = -3;
inline constexpr int kUsbErrorNotFound = -5;
inline constexpr int kUsbErrorTimeout = -7;
inline constexpr int kUsbErrorPipe = -9;
inline constexpr int kUsbErrorInterrupted = -10;

}  // namespace kuvari::printing::cups::usb_direct
