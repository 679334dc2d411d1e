/*
 * Puts the bus, device and handle interfaces onto libusb's default context. The bus enumerates
 * devices, each device reads descriptors and opens handles, and each handle forwards claims,
 * halts, control and bulk transfers to libusb. Every bus, device and handle holds the shared
 * Context, so libusb_exit runs only once the last of them is destroyed, and only after libusb_init
 * succeeded in open_libusb_bus. Configuration descriptors are copied into plain ConfigInfo values
 * and freed at once. Failures surface as libusb's negative codes, either as a UsbResult error or
 * as a plain int.
 */
#include "printing/cups/usb_direct/libusb_bus.h"

#include <libusb.h>

namespace kuvari::printing::cups::usb_direct {
namespace {

// Holds one reference to the default context for as long as any object of
// this bus lives.
struct Context {
  Context() = default;
  Context(const Context&) = delete;
  Context& operator=(const Context&) = delete;
  // Pairs with the libusb_init in open_libusb_bus. Copying is deleted and the object lives behind
  // one shared_ptr, so exit runs once for that init.
  ~Context() { libusb_exit(nullptr); }
};

// Lets unique_ptr free a descriptor through libusb on every return path out of the config readers.
struct ConfigDeleter {
  void operator()(libusb_config_descriptor* config) const { libusb_free_config_descriptor(config); }
};
using ConfigPtr = std::unique_ptr<libusb_config_descriptor, ConfigDeleter>;

// Walks interfaces, then alternate settings, then endpoints, in descriptor order. It keeps only
// the interface number, the class and each endpoint's address, attributes and max packet size.
// Order matters because choose_endpoint prefers later settings and endpoints.
ConfigInfo copy_config(const libusb_config_descriptor& config) {
  ConfigInfo info;
  for (int i = 0; i < config.bNumInterfaces; ++i) {
    const libusb_interface& interface = config.interface[i];
    InterfaceInfo copy;
    for (int a = 0; a < interface.num_altsetting; ++a) {
      const libusb_interface_descriptor& alt = interface.altsetting[a];
      AltSettingInfo setting{alt.bInterfaceNumber, alt.bInterfaceClass, {}};
      for (int e = 0; e < alt.bNumEndpoints; ++e) {
        const libusb_endpoint_descriptor& ep = alt.endpoint[e];
        setting.endpoints.push_back({ep.bEndpointAddress, ep.bmAttributes, ep.wMaxPacketSize});
      }
      copy.alt_settings.push_back(std::move(setting));
    }
    info.interfaces.push_back(std::move(copy));
  }
  return info;
}

class LibusbHandle final : public UsbHandle {
 public:
  LibusbHandle(std::shared_ptr<Context> context, libusb_device_handle* handle)
      : context_(std::move(context)), handle_(handle) {}
  // Members are destroyed after this body runs, so libusb_close happens before this handle's share
  // of the Context is dropped.
  ~LibusbHandle() override { libusb_close(handle_); }

  // Reads into a buffer of capacity bytes and shrinks it to the length libusb returns, so capacity
  // 256 and a 5-character string give a 5-byte string. A negative return becomes the error.
  UsbResult<std::string> string_ascii(std::uint8_t index, std::size_t capacity) override {
    std::string buffer(capacity, '\0');
    int n = libusb_get_string_descriptor_ascii(handle_, index, reinterpret_cast<unsigned char*>(buffer.data()),
                                               static_cast<int>(capacity));
    if (n < 0) return std::unexpected(n);
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
  }
  int set_auto_detach_kernel_driver(bool enable) override {
    return libusb_set_auto_detach_kernel_driver(handle_, enable ? 1 : 0);
  }
  int claim_interface(int number) override { return libusb_claim_interface(handle_, number); }
  int release_interface(int number) override { return libusb_release_interface(handle_, number); }
  int clear_halt(std::uint8_t endpoint) override { return libusb_clear_halt(handle_, endpoint); }
  int control_transfer(std::uint8_t request_type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                       unsigned timeout_ms) override {
    return libusb_control_transfer(handle_, request_type, request, value, index, nullptr, 0, timeout_ms);
  }
  int bulk_transfer(std::uint8_t endpoint, const std::uint8_t* data, int length, int* transferred,
                    unsigned timeout_ms) override {
    // libusb only reads from the buffer of an OUT transfer.
    return libusb_bulk_transfer(handle_, endpoint, const_cast<unsigned char*>(data), length, transferred, timeout_ms);
  }
  // The same libusb call as bulk_transfer. The direction bit of the endpoint address makes this
  // fill data.
  int bulk_read(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred, unsigned timeout_ms) override {
    return libusb_bulk_transfer(handle_, endpoint, data, length, transferred, timeout_ms);
  }

 private:
  std::shared_ptr<Context> context_;
  libusb_device_handle* handle_;
};

class LibusbDevice final : public UsbDevice {
 public:
  // Takes a reference of its own, because devices() frees the list that held the pointer, and
  // unreferences its entries, right after wrapping them. The destructor drops that reference.
  LibusbDevice(std::shared_ptr<Context> context, libusb_device* device)
      : context_(std::move(context)), device_(device) {
    libusb_ref_device(device_);
  }
  ~LibusbDevice() override { libusb_unref_device(device_); }

  UsbResult<DeviceDescriptor> descriptor() override {
    libusb_device_descriptor d{};
    if (int rc = libusb_get_device_descriptor(device_, &d); rc != 0) return std::unexpected(rc);
    return DeviceDescriptor{d.idVendor, d.idProduct, d.iManufacturer, d.iProduct, d.iSerialNumber};
  }
  // A failure is returned as is, leaving any fallback to another configuration to the caller.
  UsbResult<ConfigInfo> active_config() override {
    libusb_config_descriptor* raw = nullptr;
    if (int rc = libusb_get_active_config_descriptor(device_, &raw); rc != 0) return std::unexpected(rc);
    ConfigPtr config(raw);
    return copy_config(*config);
  }
  UsbResult<ConfigInfo> config(std::uint8_t index) override {
    libusb_config_descriptor* raw = nullptr;
    if (int rc = libusb_get_config_descriptor(device_, index, &raw); rc != 0) return std::unexpected(rc);
    ConfigPtr config(raw);
    return copy_config(*config);
  }
  UsbResult<std::unique_ptr<UsbHandle>> open() override {
    libusb_device_handle* handle = nullptr;
    if (int rc = libusb_open(device_, &handle); rc != 0) return std::unexpected(rc);
    return std::make_unique<LibusbHandle>(context_, handle);
  }
  // Bus number and address joined by a dash, so bus 1, address 3 gives "1-3". A re-plugged device
  // normally gets a new address and so reads as a different location.
  std::string location() override {
    return std::to_string(libusb_get_bus_number(device_)) + "-" + std::to_string(libusb_get_device_address(device_));
  }

 private:
  std::shared_ptr<Context> context_;
  libusb_device* device_;
};

class LibusbBus final : public UsbBus {
 public:
  explicit LibusbBus(std::shared_ptr<Context> context) : context_(std::move(context)) {}

  // A negative count is a libusb error code. Otherwise each entry is wrapped, which adds a
  // reference, before the list is freed with its references dropped (second argument 1), so the
  // wrappers keep the devices alive.
  UsbResult<std::vector<std::unique_ptr<UsbDevice>>> devices() override {
    libusb_device** list = nullptr;
    ssize_t count = libusb_get_device_list(nullptr, &list);
    if (count < 0) return std::unexpected(static_cast<int>(count));
    std::vector<std::unique_ptr<UsbDevice>> out;
    for (ssize_t i = 0; i < count; ++i) out.push_back(std::make_unique<LibusbDevice>(context_, list[i]));
    libusb_free_device_list(list, 1);
    return out;
  }

 private:
  std::shared_ptr<Context> context_;
};

}  // namespace

// Initialises the default context before creating the Context whose destruction calls libusb_exit.
// When init fails, no Context is created, so exit is never called for it.
UsbResult<std::unique_ptr<UsbBus>> open_libusb_bus() {
  if (int rc = libusb_init(nullptr); rc != 0) return std::unexpected(rc);
  return std::make_unique<LibusbBus>(std::make_shared<Context>());
}

}  // namespace kuvari::printing::cups::usb_direct
