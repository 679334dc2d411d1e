#pragma once
// The Bluetooth framework the platform layer is written against: host
// controller, inquiry, paired devices, lookup by address, baseband link, SDP,
// RFCOMM channels. One implementation per platform (our simulated adapter on
// this machine), plus test doubles. Asynchronous completions are delivered
// only through the CallbackQueue handed to the operation, never inline.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kuvari::printing::bluetooth::platform {

enum class IoStatus { success, busy, error };

// Host controller power state meaning "on".
inline constexpr int kPowerStateOn = 1;

// Where a framework delivers its callbacks: the run loop of the thread that
// waits for them.
class CallbackQueue {
 public:
  virtual ~CallbackQueue() = default;
  virtual void post(std::function<void()> task) = 0;
};

// A 128-bit service UUID; 16-bit ones live on the Bluetooth base UUID.
struct Uuid {
  std::array<std::uint8_t, 16> bytes{};
  static Uuid from16(std::uint16_t short_uuid);
  // "0x1101", "1101" or "00001101-0000-1000-8000-00805f9b34fb".
  static std::optional<Uuid> parse(std::string_view text);
  bool operator==(const Uuid&) const = default;
};

inline const Uuid kSerialPortUuid = Uuid::from16(0x1101);
inline constexpr std::uint16_t kServiceClassIdListAttribute = 0x0001;

// An SDP data element: a UUID, a sequence of elements, or any other value
// (neither).
struct DataElement {
  std::optional<Uuid> uuid;
  std::vector<DataElement> elements;
};

struct ServiceRecord {
  std::optional<std::string> name;
  std::optional<std::uint8_t> rfcomm_channel;  // absent: not an RFCOMM service
  std::map<std::uint16_t, DataElement> attributes;
};

class Device;

class RfcommChannel {
 public:
  virtual ~RfcommChannel() = default;
  virtual bool is_open() const = 0;
  virtual IoStatus write_sync(std::span<const std::uint8_t> bytes) = 0;
  virtual void close_channel() = 0;
  virtual std::shared_ptr<Device> device() const = 0;
};

struct RfcommEvents {
  std::function<void(const RfcommChannel&, IoStatus)> open_complete;
  std::function<void(const RfcommChannel&)> closed;  // local or remote close
  // Bytes the far end sent (a printer's status answers), in order.
  std::function<void(const RfcommChannel&, std::span<const std::uint8_t>)> data;
};

struct RfcommOpen {
  IoStatus status = IoStatus::error;
  std::shared_ptr<RfcommChannel> channel;
  // Set when the open always reports its own outcome within this time (a
  // socket connect with a time-out of its own). The layer then waits for that
  // outcome instead of its per-channel limit, so a slow page is never dropped
  // for the next channel while it is still going on.
  std::optional<std::chrono::milliseconds> completes_within;
};

// When a connect adds the fallback channels 1, 2, 3 to those of the records.
enum class ChannelFallback {
  always,                  // after the records' channels
  without_record_channel,  // only when no record gave a channel: the records were read from the device
};

class Device {
 public:
  virtual ~Device() = default;
  virtual std::string address_string() const = 0;
  virtual std::optional<std::string> name() const = 0;
  virtual bool is_paired() const = 0;
  virtual bool is_connected() const = 0;  // baseband link
  // Synchronous baseband connection; the system may pair the device here.
  virtual IoStatus open_connection() = 0;
  // Refreshes the service records; empty `uuids` means every service.
  virtual IoStatus perform_sdp_query(std::span<const Uuid> uuids, std::function<void(IoStatus)> done,
                                     CallbackQueue& queue) = 0;
  virtual std::optional<ServiceRecord> service_record_for_uuid(const Uuid& uuid) const = 0;
  virtual std::vector<ServiceRecord> services() const = 0;
  virtual ChannelFallback channel_fallback() const { return ChannelFallback::always; }
  virtual RfcommOpen open_rfcomm_channel_async(std::uint8_t channel_id, RfcommEvents events, CallbackQueue& queue) = 0;
};

using DevicePtr = std::shared_ptr<Device>;

class Inquiry {
 public:
  virtual ~Inquiry() = default;
  virtual IoStatus start() = 0;
  virtual void stop() = 0;
};

class Framework {
 public:
  virtual ~Framework() = default;
  // nullopt when there is no host controller.
  virtual std::optional<int> host_controller_power_state() = 0;
  virtual std::vector<DevicePtr> paired_devices() = 0;
  // The device with this address ("-" separated, upper case), or null.
  virtual DevicePtr device_with_address(std::string_view address) = 0;
  // An inquiry that reports found devices (with their names) on `queue`.
  virtual std::unique_ptr<Inquiry> make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) = 0;
};

// The framework this platform uses when none was installed.
std::shared_ptr<Framework> make_default_framework();

}  // namespace kuvari::printing::bluetooth::platform
