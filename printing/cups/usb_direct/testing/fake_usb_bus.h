/*
 * FakeBus makes one FakeDevice per FakeDeviceSpec at each devices() call, and FakeDevice opens
 * FakeHandles. All of them share one FakeBusLog, adjusting counts in constructors and destructors
 * and recording an event string for each call. A bulk write equal to the full status request is
 * answered from status_answer. Other writes are shaped by the spec's bulk callback and appended
 * per vid:pid. Devices and handles keep references to their spec, so devices_on_bus must stay
 * unchanged while they live.
 */
#pragma once
// An in-memory USB bus for the direct writer's tests. Every open, claim and
// device reference is counted so tests can see that all were released.
#include <fmt/format.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "printing/common/printer_status.h"
#include "printing/cups/usb_direct/usb_bus.h"

namespace kuvari::printing::cups::usb_direct::testing {

struct BulkOutcome {
  int rc = kUsbSuccess;
  // The default moves the whole length. With moved 10 on a 64-byte call, only 10 bytes are
  // recorded and reported, and rc is returned as given.
  int moved = -1;  // -1: everything asked for
};

struct FakeDeviceSpec {
  DeviceDescriptor descriptor;
  bool descriptor_fails = false;
  std::map<std::uint8_t, std::string> strings;  // index → raw ASCII bytes
  std::optional<ConfigInfo> active_config;
  std::optional<ConfigInfo> config0;
  // Returned by both config calls when the matching configuration is absent.
  int config_error = kUsbErrorNotFound;
  int open_error = kUsbSuccess;
  int claim_error = kUsbSuccess;
  // Called for every bulk transfer with its running number (from 0) and length.
  std::function<BulkOutcome(int call, int length)> bulk;
  std::string location = "1-2";
  // The bytes read back after the n-th status request (from 0); without it
  // the printer never answers (reads time out).
  std::function<std::vector<std::uint8_t>(int request)> status_answer;
};

struct FakeBusLog {
  std::vector<std::string> events;
  std::map<std::string, std::vector<std::uint8_t>> received;  // by "vid:pid"
  std::vector<int> chunk_lengths;
  int device_refs = 0;
  int open_handles = 0;
  int claimed = 0;
  int bulk_calls = 0;
  int status_requests = 0;
};

// Key for received and events: vendor 0x28e9 and product 0x289 give "28e9:0289".
inline std::string ids_of(const DeviceDescriptor& d) {
  return fmt::format("{:04x}:{:04x}", d.vendor_id, d.product_id);
}

class FakeHandle final : public UsbHandle {
 public:
  FakeHandle(const FakeDeviceSpec& spec, std::shared_ptr<FakeBusLog> log) : spec_(spec), log_(std::move(log)) {
    ++log_->open_handles;
    log_->events.push_back("open " + ids_of(spec_.descriptor));
  }
  ~FakeHandle() override {
    --log_->open_handles;
    log_->events.push_back("close " + ids_of(spec_.descriptor));
  }
  UsbResult<std::string> string_ascii(std::uint8_t index, std::size_t capacity) override {
    auto it = spec_.strings.find(index);
    // A missing index fails with an I/O error, and a found string is cut to capacity bytes.
    if (it == spec_.strings.end()) return std::unexpected(kUsbErrorIo);
    return it->second.substr(0, capacity);
  }
  int set_auto_detach_kernel_driver(bool) override {
    log_->events.push_back("detach");
    return kUsbSuccess;
  }
  int claim_interface(int number) override {
    log_->events.push_back(fmt::format("claim {}", number));
    if (spec_.claim_error != kUsbSuccess) return spec_.claim_error;
    ++log_->claimed;
    return kUsbSuccess;
  }
  int release_interface(int number) override {
    log_->events.push_back(fmt::format("release {}", number));
    --log_->claimed;
    return kUsbSuccess;
  }
  int clear_halt(std::uint8_t endpoint) override {
    log_->events.push_back(fmt::format("clear_halt {:02x}", endpoint));
    return kUsbSuccess;
  }
  int control_transfer(std::uint8_t type, std::uint8_t request, std::uint16_t value, std::uint16_t index,
                       unsigned timeout_ms) override {
    log_->events.push_back(fmt::format("control {:02x} {} {} {} {}", type, request, value, index, timeout_ms));
    return kUsbErrorPipe;  // the writer ignores it
  }
  int bulk_transfer(std::uint8_t endpoint, const std::uint8_t* data, int length, int* transferred,
                    unsigned timeout_ms) override {
    // Status requests are answered, not printed: kept out of the ticket's bytes.
    const auto request = printing::full_status_request();
    // Only a transfer equal byte for byte to the whole request counts. It takes no call number and
    // adds no ticket bytes, and it replaces any unread answer with the next one.
    if (std::equal(data, data + length, request.begin(), request.end())) {
      log_->events.push_back("status request");
      if (spec_.status_answer) answer_ = spec_.status_answer(log_->status_requests);
      ++log_->status_requests;
      *transferred = length;
      return kUsbSuccess;
    }
    // Call numbers count only ticket transfers, from 0.
    const int call = log_->bulk_calls++;
    log_->chunk_lengths.push_back(length);
    log_->events.push_back(fmt::format("bulk {:02x} {} {}", endpoint, length, timeout_ms));
    BulkOutcome outcome = spec_.bulk ? spec_.bulk(call, length) : BulkOutcome{};
    const int moved = outcome.moved < 0 ? length : outcome.moved;
    auto& sink = log_->received[ids_of(spec_.descriptor)];
    sink.insert(sink.end(), data, data + moved);
    *transferred = moved;
    return outcome.rc;
  }
  // Drains answer_ in order; with nothing left it reports a timeout, like a silent printer.
  int bulk_read(std::uint8_t endpoint, std::uint8_t* data, int length, int* transferred, unsigned) override {
    log_->events.push_back(fmt::format("read {:02x}", endpoint));
    const int n = std::min<int>(length, static_cast<int>(answer_.size()));
    std::copy_n(answer_.begin(), n, data);
    answer_.erase(answer_.begin(), answer_.begin() + n);
    *transferred = n;
    return n > 0 ? kUsbSuccess : kUsbErrorTimeout;
  }

 private:
  // The spec inside FakeBus::devices_on_bus is referenced, not copied.
  const FakeDeviceSpec& spec_;
  std::shared_ptr<FakeBusLog> log_;
  std::vector<std::uint8_t> answer_;
};

class FakeDevice final : public UsbDevice {
 public:
  FakeDevice(const FakeDeviceSpec& spec, std::shared_ptr<FakeBusLog> log) : spec_(spec), log_(std::move(log)) {
    ++log_->device_refs;
  }
  ~FakeDevice() override { --log_->device_refs; }
  UsbResult<DeviceDescriptor> descriptor() override {
    if (spec_.descriptor_fails) return std::unexpected(kUsbErrorIo);
    return spec_.descriptor;
  }
  UsbResult<ConfigInfo> active_config() override {
    if (!spec_.active_config) return std::unexpected(spec_.config_error);
    return *spec_.active_config;
  }
  UsbResult<ConfigInfo> config(std::uint8_t index) override {
    if (index != 0 || !spec_.config0) return std::unexpected(spec_.config_error);
    return *spec_.config0;
  }
  UsbResult<std::unique_ptr<UsbHandle>> open() override {
    if (spec_.open_error != kUsbSuccess) return std::unexpected(spec_.open_error);
    return std::make_unique<FakeHandle>(spec_, log_);
  }
  std::string location() override { return spec_.location; }

 private:
  const FakeDeviceSpec& spec_;
  std::shared_ptr<FakeBusLog> log_;
};

class FakeBus final : public UsbBus {
 public:
  std::vector<FakeDeviceSpec> devices_on_bus;
  int list_error = kUsbSuccess;
  std::shared_ptr<FakeBusLog> log = std::make_shared<FakeBusLog>();

  // Fresh devices on each call, all sharing the bus's log, so device_refs rises by the number of
  // specs.
  UsbResult<std::vector<std::unique_ptr<UsbDevice>>> devices() override {
    if (list_error != kUsbSuccess) return std::unexpected(list_error);
    std::vector<std::unique_ptr<UsbDevice>> out;
    for (const auto& spec : devices_on_bus) out.push_back(std::make_unique<FakeDevice>(spec, log));
    return out;
  }
};

// A printer-class configuration: one interface, bulk OUT 0x01 and bulk IN 0x82.
inline ConfigInfo printer_config(std::uint16_t max_packet = 64, std::uint8_t klass = 7, std::uint8_t number = 0) {
  // The alternate setting takes the given interface number and class, and both endpoints are bulk
  // (type 2).
  return ConfigInfo{{InterfaceInfo{{AltSettingInfo{number, klass, {{0x01, 2, max_packet}, {0x82, 2, max_packet}}}}}}};
}

inline FakeDeviceSpec printer(std::uint16_t vid, std::uint16_t pid, std::string mfr, std::string product,
                              std::string serial = "") {
  FakeDeviceSpec spec;
  // Indices 1 and 2 name manufacturer and product. The serial gets index 3 only when one is given,
  // and 0 otherwise, meaning no string.
  spec.descriptor = {vid, pid, 1, 2, static_cast<std::uint8_t>(serial.empty() ? 0 : 3)};
  spec.strings = {{1, std::move(mfr)}, {2, std::move(product)}};
  if (!serial.empty()) spec.strings[3] = std::move(serial);
  spec.active_config = printer_config();
  return spec;
}

}  // namespace kuvari::printing::cups::usb_direct::testing
