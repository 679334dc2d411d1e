/*
 * Simulates a Bluetooth adapter, its devices and their RFCOMM channels from a JSON file, with all
 * state kept in one SimulationCore behind a mutex. Most entry points take the lock and call
 * sync_locked, which reloads the devices when the file's text changed and lets each live channel
 * close itself if the new content forbids it. Device handles and inquiries hold only the core and
 * an address, so each call looks the device up again. Open results, SDP results, closes and status
 * answers are posted to the caller's CallbackQueue rather than called inline. A write strips DLE
 * EOT requests, answers them from the device status, and appends the remaining bytes to the
 * device's output file.
 */
#include "printing/bluetooth/platform/simulated_adapter.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>
#include <set>

#include "printing/bluetooth/platform/address.h"
#include "printing/bluetooth/platform/simulation_config.h"
#include "printing/common/file_io.h"
#include "printing/common/settings_file.h"

namespace kuvari::printing::bluetooth::platform {

// Declared early because SimulationCore keeps weak pointers to channels, and the channel's methods
// use the core's members.
class SimulatedChannel;

namespace {

// Pairs a device's parsed description with the state the simulation changes. It is rebuilt on
// every reload: paired and link_up are carried over, and printed restarts at 0.
struct DeviceRuntime {
  SimulatedDevice config;
  bool paired = false;
  bool link_up = false;       // baseband link: up from a connection until its last channel closes
  std::uint64_t printed = 0;  // bytes printed since the file last changed

  // Paper end overrides the configured status once printed reaches paper_left. Example: paper_left
  // 100 with 100 bytes printed reports paper_end even when the file says ok; paper_left 0 reports
  // it from the start.
  SimulatedStatus status() const {
    if (config.paper_left && printed >= *config.paper_left) return SimulatedStatus::paper_end;
    return config.status;
  }
};

// DLE EOT n, n = 1…4: a real-time status request, answered and never printed.
constexpr std::uint8_t kDle = 0x10;
constexpr std::uint8_t kEot = 0x04;

// One write, split: the bytes to print, and the n of each complete request.
struct StatusExchange {
  std::vector<std::uint8_t> printed;
  std::vector<std::uint8_t> queries;  // n of each request, in order
};

// `pending` carries a partial request across writes. Bytes are held while they could still become
// DLE EOT n. When three bytes form DLE EOT with n in 1..4, they become a query; otherwise
// everything held is printed. Example: a write ending in DLE EOT leaves both bytes pending. If the
// next write starts with 2, that completes query 2; if it starts with 9, DLE EOT 9 is printed.
StatusExchange split_status_requests(std::span<const std::uint8_t> bytes, std::vector<std::uint8_t>& pending) {
  StatusExchange out;
  for (auto byte : bytes) {
    pending.push_back(byte);
    const bool request_so_far = pending[0] == kDle && (pending.size() < 2 || pending[1] == kEot);
    if (request_so_far && pending.size() < 3) continue;
    if (request_so_far && byte >= 1 && byte <= 4) {
      out.queries.push_back(byte);
    } else {
      out.printed.insert(out.printed.end(), pending.begin(), pending.end());
    }
    pending.clear();
  }
  return out;
}

// The answer byte to query n in each state: bits 1 and 4 always set; off-line
// (n = 1 bit 3), cover open (n = 2 bit 2), stopped by paper end (n = 2 bit 5),
// paper near its end (n = 4 bits 2 and 3), paper absent (n = 4 bits 5 and 6).
std::uint8_t status_answer(SimulatedStatus status, std::uint8_t query) {
  constexpr std::uint8_t kQuiet = 0x12;
  // `query` is always 1..4 here, since split_status_requests records only those, so indexing the
  // four-entry tables stays in range. Statuses without a table of their own get kQuiet for every
  // query.
  switch (status) {
    case SimulatedStatus::paper_end:
      return std::array<std::uint8_t, 4>{0x1A, 0x32, kQuiet, 0x72}[query - 1];
    case SimulatedStatus::cover_open:
      return std::array<std::uint8_t, 4>{0x1A, 0x16, kQuiet, kQuiet}[query - 1];
    case SimulatedStatus::paper_near_end:
      return std::array<std::uint8_t, 4>{kQuiet, kQuiet, kQuiet, 0x1E}[query - 1];
    default:
      return kQuiet;
  }
}

}  // namespace

// Everything the adapter, its device handles and its channels share, under one lock.
struct SimulationCore {
  // Guards every field below and each SimulatedChannel's state; methods ending in _locked expect
  // it held.
  std::mutex mutex;
  std::filesystem::path file;
  // False until the first sync, so the first call reloads even when there is no file and `content`
  // already matches.
  bool read_once = false;
  std::optional<std::string> content;  // last text read; none: no file
  bool has_adapter = false;
  bool powered = false;
  std::vector<DeviceRuntime> devices;  // in file order
  // Addresses paired through open_connection. These survive reloads, so a device stays paired even
  // if the file marks it unpaired.
  std::set<std::string> paired_in_app;
  // Held weakly, so a channel the app drops is not kept alive; expired entries are erased when a
  // channel opens.
  std::vector<std::weak_ptr<SimulatedChannel>> channels;

  DeviceRuntime* find_locked(std::string_view address) {
    for (auto& device : devices) {
      if (addresses_equal(device.config.address, address)) return &device;
    }
    return nullptr;
  }
  // The device answers a connection now.
  DeviceRuntime* reachable_locked(std::string_view address) {
    DeviceRuntime* device = find_locked(address);
    // A missing or invalid file clears has_adapter, and powered false stands for a radio switched
    // off; either makes every device unreachable.
    if (!has_adapter || !powered || device == nullptr || !device->config.connectable) return nullptr;
    return device;
  }
  void sync_locked();
  void reload_locked();
  void drop_link_if_idle_locked(std::string_view address);
};

// State moves from opening to open or closed, and from open to closed; closed is final. A new
// channel stays opening until complete_open runs from the queue.
class SimulatedChannel final : public RfcommChannel, public std::enable_shared_from_this<SimulatedChannel> {
 public:
  SimulatedChannel(std::shared_ptr<SimulationCore> core, std::string address, std::uint8_t id, RfcommEvents events,
                   CallbackQueue& queue)
      : core_(std::move(core)), address_(std::move(address)), id_(id), events_(std::move(events)), queue_(queue) {}

  bool is_open() const override {
    std::lock_guard lock(core_->mutex);
    core_->sync_locked();
    return state_ == State::open;
  }

  // `pending_` is per channel, so a request cut between two writes on this channel is still
  // recognised. Bytes count toward paper_left before the append, so a failed append still uses up
  // paper.
  IoStatus write_sync(std::span<const std::uint8_t> bytes) override {
    std::lock_guard lock(core_->mutex);
    core_->sync_locked();
    if (state_ != State::open) return IoStatus::error;
    DeviceRuntime* device = core_->find_locked(address_);
    if (device == nullptr) return IoStatus::error;
    StatusExchange exchange = split_status_requests(bytes, pending_);
    answer_locked(exchange.queries, device->status());
    device->printed += exchange.printed.size();
    if (!device->config.output || exchange.printed.empty())
      return IoStatus::success;  // nobody listens, or nothing to print
    // Close-on-exec: a tool started meanwhile must not keep the printer file open.
    const std::string_view printed(reinterpret_cast<const char*>(exchange.printed.data()), exchange.printed.size());
    return printing::append_file(*device->config.output, printed) ? IoStatus::success : IoStatus::error;
  }

  // Closes without re-reading the file. A channel still opening closes silently; only an open one
  // reports `closed`.
  void close_channel() override {
    std::lock_guard lock(core_->mutex);
    close_locked();
  }

  DevicePtr device() const override;

  // The far end's answer to the open request, delivered on the caller's queue.
  void complete_open() {
    // The decision uses the content at the moment this runs, so a file change between the open and
    // this call counts; a channel closed meanwhile is left alone. The event fires after the lock
    // is released, so the handler can call back into the channel without deadlocking on the
    // non-recursive mutex.
    IoStatus status = IoStatus::error;
    {
      std::lock_guard lock(core_->mutex);
      core_->sync_locked();
      if (state_ != State::opening) return;
      if (accepted_locked()) {
        state_ = State::open;
        status = IoStatus::success;
      } else {
        state_ = State::closed;
        core_->drop_link_if_idle_locked(address_);
      }
    }
    if (events_.open_complete) events_.open_complete(*this, status);
  }

  // Closes a channel the adapter's current content no longer allows.
  void recheck_locked() {
    // Only open channels are checked here; one still opening is judged when complete_open runs.
    if (state_ == State::open && !accepted_locked()) close_locked();
  }

  // Lets drop_link_if_idle_locked count only open channels as keeping a link up.
  bool open_on_locked(std::string_view address) const {
    return state_ == State::open && addresses_equal(address, address_);
  }

 private:
  enum class State { opening, open, closed };

  // The far end accepts only when the device is reachable and lists this id in openChannels; a
  // channel named only in a service record is refused.
  bool accepted_locked() const {
    DeviceRuntime* device = core_->reachable_locked(address_);
    return device != nullptr &&
           std::ranges::find(device->config.open_channels, id_) != device->config.open_channels.end();
  }

  // `state_` changes before the link check, so this channel no longer counts as busy. The closed
  // event is posted rather than called, because the lock is held, and the shared_from_this copy
  // keeps the channel alive until the event runs.
  void close_locked() {
    if (state_ == State::closed) return;
    const bool was_open = state_ == State::open;
    state_ = State::closed;
    core_->drop_link_if_idle_locked(address_);
    if (was_open && events_.closed) {
      queue_.post([self = shared_from_this()] { self->events_.closed(*self); });
    }
  }

  // Like a real printer, the answers come back over the channel, a moment later.
  void answer_locked(const std::vector<std::uint8_t>& queries, SimulatedStatus status) {
    // Nothing is sent for no queries, a silent printer, or no data handler. At delivery is_open is
    // checked again, so answers for a channel closed meanwhile are dropped.
    if (queries.empty() || status == SimulatedStatus::silent || !events_.data) return;
    std::vector<std::uint8_t> answers;
    for (auto query : queries) answers.push_back(status_answer(status, query));
    queue_.post([self = shared_from_this(), answers = std::move(answers)] {
      if (self->is_open()) self->events_.data(*self, answers);
    });
  }

  std::shared_ptr<SimulationCore> core_;
  std::string address_;
  std::uint8_t id_;
  RfcommEvents events_;
  CallbackQueue& queue_;
  State state_ = State::opening;
  std::vector<std::uint8_t> pending_;  // the start of a status request cut by the end of a write
};

namespace {

// Builds the record an SDP query would report: the service's UUIDs form a flat service class list,
// which uuid_array_contains_spp searches.
ServiceRecord to_record(const SimulatedService& service) {
  ServiceRecord record;
  record.name = service.name;
  record.rfcomm_channel = service.channel;
  DataElement classes;
  for (const auto& uuid : service.uuids) classes.elements.push_back(DataElement{uuid, {}});
  record.attributes.emplace(kServiceClassIdListAttribute, std::move(classes));
  return record;
}

// A device as the adapter currently describes it; looked up on every call, so
// a handle stays valid across reloads of the file.
class SimulatedDeviceHandle final : public Device {
 public:
  SimulatedDeviceHandle(std::shared_ptr<SimulationCore> core, std::string address)
      : core_(std::move(core)), address_(std::move(address)) {}

  std::string address_string() const override { return address_; }

  std::optional<std::string> name() const override {
    std::lock_guard lock(core_->mutex);
    const DeviceRuntime* device = current_locked();
    return device != nullptr ? device->config.name : std::nullopt;
  }

  bool is_paired() const override {
    std::lock_guard lock(core_->mutex);
    const DeviceRuntime* device = current_locked();
    return device != nullptr && device->paired;
  }

  bool is_connected() const override {
    std::lock_guard lock(core_->mutex);
    const DeviceRuntime* device = current_locked();
    return device != nullptr && device->link_up;
  }

  // Brings the link up and, if the device accepts pairing, pairs it and records the address in
  // paired_in_app so a reload keeps the pairing. A device that refuses pairing still connects,
  // unpaired.
  IoStatus open_connection() override {
    std::lock_guard lock(core_->mutex);
    core_->sync_locked();
    DeviceRuntime* device = core_->reachable_locked(address_);
    if (device == nullptr) return IoStatus::error;
    device->link_up = true;
    if (!device->paired && device->config.accepts_pairing) {  // the operator accepts the system's pairing prompt
      device->paired = true;
      core_->paired_in_app.insert(device->config.address);
    }
    return IoStatus::success;
  }

  // The UUID filter is ignored: records are read from the file on every lookup, so the query only
  // checks reachability and posts success.
  IoStatus perform_sdp_query(std::span<const Uuid>, std::function<void(IoStatus)> done, CallbackQueue& queue) override {
    std::lock_guard lock(core_->mutex);
    core_->sync_locked();
    if (core_->reachable_locked(address_) == nullptr) return IoStatus::error;
    queue.post([done = std::move(done)] { done(IoStatus::success); });
    return IoStatus::success;
  }

  std::optional<ServiceRecord> service_record_for_uuid(const Uuid& uuid) const override {
    std::lock_guard lock(core_->mutex);
    const DeviceRuntime* device = current_locked();
    if (device == nullptr) return std::nullopt;
    for (const auto& service : device->config.services) {
      if (std::ranges::find(service.uuids, uuid) != service.uuids.end()) return to_record(service);
    }
    return std::nullopt;
  }

  std::vector<ServiceRecord> services() const override {
    std::lock_guard lock(core_->mutex);
    const DeviceRuntime* device = current_locked();
    std::vector<ServiceRecord> records;
    if (device != nullptr) std::ranges::transform(device->config.services, std::back_inserter(records), to_record);
    return records;
  }

  // An unreachable device gets an empty RfcommOpen with no channel. Otherwise the channel starts
  // opening, and its answer arrives from the queue after this call returns.
  RfcommOpen open_rfcomm_channel_async(std::uint8_t channel_id, RfcommEvents events, CallbackQueue& queue) override {
    std::lock_guard lock(core_->mutex);
    core_->sync_locked();
    if (core_->reachable_locked(address_) == nullptr) return {};
    auto channel = std::make_shared<SimulatedChannel>(core_, address_, channel_id, std::move(events), queue);
    std::erase_if(core_->channels, [](const auto& weak) { return weak.expired(); });
    core_->channels.push_back(channel);
    queue.post([channel] { channel->complete_open(); });
    return {IoStatus::success, channel};
  }

 private:
  const DeviceRuntime* current_locked() const {
    core_->sync_locked();
    return core_->find_locked(address_);
  }

  std::shared_ptr<SimulationCore> core_;
  std::string address_;
};

class SimulatedInquiry final : public Inquiry {
 public:
  SimulatedInquiry(std::shared_ptr<SimulationCore> core, std::function<void(DevicePtr)> found, CallbackQueue& queue)
      : core_(std::move(core)), found_(std::move(found)), queue_(queue) {}

  // Every discoverable device answers at once; the inquiry then has nothing more to report.
  IoStatus start() override {
    std::lock_guard lock(core_->mutex);
    core_->sync_locked();
    // Without an adapter, or with power off, the scan fails. Otherwise `found` is copied into one
    // posted task per discoverable device, and each runs after start returns.
    if (!core_->has_adapter || !core_->powered) return IoStatus::error;
    for (const auto& device : core_->devices) {
      if (!device.config.discoverable) continue;
      auto handle = std::make_shared<SimulatedDeviceHandle>(core_, device.config.address);
      queue_.post([found = found_, handle] { found(handle); });
    }
    return IoStatus::success;
  }
  // Nothing is pending to cancel: tasks already posted hold their own copy of `found` and still
  // run.
  void stop() override {}

 private:
  std::shared_ptr<SimulationCore> core_;
  std::function<void(DevicePtr)> found_;
  CallbackQueue& queue_;
};

}  // namespace

// Makes a new handle for the same address on every call instead of caching one.
DevicePtr SimulatedChannel::device() const {
  return std::make_shared<SimulatedDeviceHandle>(core_, address_);
}

void SimulationCore::sync_locked() {
  // The file is small: comparing its text catches every change, however quick.
  auto now = file.empty() ? std::nullopt : printing::read_text_file(file);
  // Nothing happens unless the text differs from the last read, which includes the file appearing
  // or disappearing. After a reload, every live channel is rechecked against the new content.
  if (read_once && now == content) return;
  read_once = true;
  content = std::move(now);
  reload_locked();
  for (const auto& weak : channels) {
    if (auto channel = weak.lock()) channel->recheck_locked();
  }
}

void SimulationCore::reload_locked() {
  std::vector<DeviceRuntime> previous = std::move(devices);
  devices.clear();
  has_adapter = false;
  powered = false;
  // Each reload starts from no adapter, so a missing file, or an invalid one, leaves the adapter
  // absent with no devices.
  if (!content) return;
  auto config = parse_simulation_config(*content, file.parent_path());
  if (!config) {
    // Printed once per distinct content, because sync_locked reloads only when the text changes.
    std::fprintf(stderr, "[bluetooth] %s ignored: %s\n", file.c_str(), config.error().c_str());
    return;
  }
  has_adapter = true;
  powered = config->powered;
  for (auto& device : config->devices) {
    // A device is paired if the file says so or if it was paired in the app. printed starts at 0,
    // which restarts the paper_left count.
    DeviceRuntime runtime{device, device.paired || paired_in_app.contains(device.address), false};
    auto old =
        std::ranges::find_if(previous, [&](const DeviceRuntime& d) { return d.config.address == device.address; });
    if (old != previous.end()) runtime.link_up = old->link_up;
    devices.push_back(std::move(runtime));
  }
}

// The link drops only when no open channel remains on the address; callers move their own channel
// out of open first.
void SimulationCore::drop_link_if_idle_locked(std::string_view address) {
  DeviceRuntime* device = find_locked(address);
  if (device == nullptr) return;
  const bool busy = std::ranges::any_of(channels, [&](const auto& weak) {
    auto channel = weak.lock();
    return channel && channel->open_on_locked(address);
  });
  if (!busy) device->link_up = false;
}

// The file is not read here; the first call that syncs loads it.
SimulatedAdapter::SimulatedAdapter(std::filesystem::path file) : core_(std::make_shared<SimulationCore>()) {
  core_->file = std::move(file);
}

std::optional<int> SimulatedAdapter::host_controller_power_state() {
  std::lock_guard lock(core_->mutex);
  core_->sync_locked();
  if (!core_->has_adapter) return std::nullopt;
  // No adapter gives none; otherwise the value is kPowerStateOn or 0.
  return core_->powered ? kPowerStateOn : 0;
}

std::vector<DevicePtr> SimulatedAdapter::paired_devices() {
  std::lock_guard lock(core_->mutex);
  core_->sync_locked();
  std::vector<DevicePtr> paired;
  for (const auto& device : core_->devices) {
    // Handles come out in file order and carry the stored address spelling.
    if (device.paired) paired.push_back(std::make_shared<SimulatedDeviceHandle>(core_, device.config.address));
  }
  return paired;
}

DevicePtr SimulatedAdapter::device_with_address(std::string_view address) {
  std::lock_guard lock(core_->mutex);
  core_->sync_locked();
  const DeviceRuntime* device = core_->find_locked(address);
  return device != nullptr ? std::make_shared<SimulatedDeviceHandle>(core_, device->config.address) : nullptr;
}

// The inquiry shares the core; nothing is scanned until start runs.
std::unique_ptr<Inquiry> SimulatedAdapter::make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) {
  return std::make_unique<SimulatedInquiry>(core_, std::move(found), queue);
}

}  // namespace kuvari::printing::bluetooth::platform
