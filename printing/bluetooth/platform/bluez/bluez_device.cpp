/*
 * Implements the framework Device over one BlueZ device object. Every state query rereads the
 * properties through the bus, and open_connection pairs first if needed, then connects. Service
 * records come from the last successful SDP read kept in the shared read_ holder. Until one
 * succeeds, they are built from the UUIDs BlueZ lists, without a channel. RFCOMM channels are
 * opened by a SocketChannel through the injected connector. The detached SDP thread holds its own
 * reference to read_, so the holder outlives the handle while a read is running.
 */
#include "printing/bluetooth/platform/bluez/bluez_device.h"

#include <algorithm>
#include <thread>

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

// True only for a failed call that carries exactly that D-Bus error name.
bool is_error(const CallResult<gvariant_ptr>& result, std::string_view name) {
  return !result && result.error().name == name;
}

// A printer that speaks only the serial port profile offers BlueZ nothing to
// connect by itself; its link comes up with the RFCOMM socket instead.
bool only_profile_missing(const CallError& error) {
  return error.name == "org.bluez.Error.NotAvailable" || error.message.find("profile-unavailable") != std::string::npos;
}

bool in_class_list(const ServiceRecord& record, const Uuid& uuid) {
  // Matching looks only at the ServiceClassIDList attribute, skipping elements that hold no UUID.
  auto it = record.attributes.find(kServiceClassIdListAttribute);
  if (it == record.attributes.end()) return false;
  return std::ranges::any_of(it->second.elements,
                             [&](const DataElement& element) { return element.uuid && *element.uuid == uuid; });
}

// What BlueZ shows without the records: the service classes, with no channel.
ServiceRecord record_for(const Uuid& uuid) {
  ServiceRecord record;
  if (uuid == kSerialPortUuid) record.name = "Serial Port";
  // A sequence holding one UUID element is the shape in_class_list searches, so these records
  // match their own UUID.
  record.attributes.emplace(kServiceClassIdListAttribute, DataElement{std::nullopt, {DataElement{uuid, {}}}});
  return record;
}

std::vector<Uuid> parse_uuids(const std::vector<std::string>& texts) {
  std::vector<Uuid> uuids;
  for (const auto& text : texts) {
    // UUID strings that fail to parse are dropped without notice.
    if (auto uuid = Uuid::parse(text)) uuids.push_back(*uuid);
  }
  return uuids;
}

}  // namespace

BluezDevice::BluezDevice(std::shared_ptr<BluezBus> bus, DeviceInfo info, DeviceLinks links)
    : bus_(std::move(bus)), info_(std::move(info)), links_(std::move(links)) {}

std::optional<DeviceInfo> BluezDevice::fresh() const {
  auto device = bus_->device(info_.path);
  if (!device) return std::nullopt;
  return std::move(*device);
}

bool BluezDevice::adapter_powered() const {
  auto objects = bus_->objects();
  // A failed bus read counts as powered off. The device's adapter is matched by object path.
  if (!objects) return false;
  return std::ranges::any_of(objects->adapters,
                             [&](const AdapterInfo& a) { return a.path == info_.adapter && a.powered; });
}

std::optional<std::string> BluezDevice::name() const {
  auto device = fresh();
  // If the device cannot be read now, the name captured when the handle was made is used.
  return device ? device->name : info_.name;
}

bool BluezDevice::is_paired() const {
  auto device = fresh();
  return device && device->paired;
}

bool BluezDevice::is_connected() const {
  auto device = fresh();
  return device && device->connected;
}

IoStatus BluezDevice::open_connection() {
  auto device = fresh();
  if (!device || !adapter_powered()) return IoStatus::error;
  if (!device->paired) {
    auto paired = bus_->call(info_.path, kDeviceInterface, "Pair", nullptr, kPairTimeoutMs);
    // AlreadyExists from Pair counts as paired. The device is then reread so that its connected
    // state reflects what pairing did.
    if (!paired && !is_error(paired, "org.bluez.Error.AlreadyExists")) return IoStatus::error;
    device = fresh();
    if (!device) return IoStatus::error;
  }
  if (device->connected) return IoStatus::success;
  auto connected = bus_->call(info_.path, kDeviceInterface, "Connect", nullptr, kConnectTimeoutMs);
  // AlreadyConnected counts as success, and so does a missing profile, because the link then comes
  // up with the RFCOMM socket.
  if (connected || is_error(connected, "org.bluez.Error.AlreadyConnected")) return IoStatus::success;
  return only_profile_missing(connected.error()) ? IoStatus::success : IoStatus::error;
}

// One search reads every record, so the UUIDs asked for narrow nothing.
IoStatus BluezDevice::perform_sdp_query(std::span<const Uuid>, std::function<void(IoStatus)> done,
                                        CallbackQueue& queue) {
  // Without a reader this fails at once and `done` is never called. A success return means only
  // that the read started, and its outcome arrives through `done` on the queue.
  if (!links_.read_services) return IoStatus::error;
  // The read pages the printer: never on the caller.
  std::thread([read = links_.read_services, address = info_.address, into = read_, done = std::move(done),
               &queue]() mutable {
    IoStatus status = IoStatus::error;
    try {
      if (auto records = read(address)) {
        std::lock_guard lock(into->mutex);
        into->records = std::move(*records);
        status = IoStatus::success;
      }
    } catch (...) {  // out of memory: no records, the fallback channels
    }
    // `done` is always posted: with success only when the reader returned records, and otherwise
    // with error.
    queue.post([done = std::move(done), status] { done(status); });
  }).detach();
  return IoStatus::success;
}

std::optional<std::vector<ServiceRecord>> BluezDevice::read_records() const {
  // A copy is returned under the lock, so callers never hold it while searching.
  std::lock_guard lock(read_->mutex);
  return read_->records;
}

std::optional<ServiceRecord> BluezDevice::service_record_for_uuid(const Uuid& uuid) const {
  // Once any read has succeeded, only its records are searched, even when none matched. BlueZ's
  // UUID list is used only before that.
  if (auto records = read_records()) {
    auto it = std::ranges::find_if(*records, [&](const ServiceRecord& r) { return in_class_list(r, uuid); });
    if (it == records->end()) return std::nullopt;
    return *it;
  }
  auto device = fresh();
  if (!device) return std::nullopt;
  const auto uuids = parse_uuids(device->uuids);
  if (std::ranges::find(uuids, uuid) == uuids.end()) return std::nullopt;
  return record_for(uuid);
}

std::vector<ServiceRecord> BluezDevice::services() const {
  if (auto records = read_records()) return std::move(*records);
  auto device = fresh();
  std::vector<ServiceRecord> records;
  if (device) std::ranges::transform(parse_uuids(device->uuids), std::back_inserter(records), record_for);
  return records;
}

RfcommOpen BluezDevice::open_rfcomm_channel_async(std::uint8_t channel_id, RfcommEvents events, CallbackQueue& queue) {
  // The channel keeps a shared_from_this reference, so this device must already be owned by a
  // shared_ptr. connect_limit tells the caller how long the connect may take to report.
  auto channel = std::make_shared<SocketChannel>(shared_from_this(), std::move(events), queue);
  channel->start_open(links_.connect, info_.address, channel_id);
  return {IoStatus::success, channel, links_.connect_limit};
}

}  // namespace kuvari::printing::bluetooth::platform::bluez
