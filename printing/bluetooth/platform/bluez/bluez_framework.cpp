#include "printing/bluetooth/platform/bluez/bluez_framework.h"

#include "printing/bluetooth/platform/address.h"

namespace kuvari::printing::bluetooth::platform::bluez {
namespace {

// Discovery on the default adapter; found devices come from the object
// manager's signals: a new device, or a known one heard again (its RSSI).
class BluezInquiry final : public Inquiry {
 public:
  BluezInquiry(std::shared_ptr<BluezBus> bus, DeviceLinks links, std::function<void(DevicePtr)> found,
               CallbackQueue& queue)
      : bus_(std::move(bus)), links_(std::move(links)), found_(std::move(found)), queue_(queue) {}
  ~BluezInquiry() override { stop(); }

  IoStatus start() override {
    auto objects = bus_->objects();
    const AdapterInfo* adapter = objects ? objects->default_adapter() : nullptr;
    if (adapter == nullptr || !adapter->powered) return IoStatus::error;
    adapter_ = adapter->path;
    listener_ = bus_->add_listener(reporter());
    // Receipt printers are Bluetooth Classic devices.
    GVariantBuilder filter;
    g_variant_builder_init(&filter, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&filter, "{sv}", "Transport", g_variant_new_string("bredr"));
    (void)bus_->call(adapter_, kAdapterInterface, "SetDiscoveryFilter", g_variant_new("(a{sv})", &filter));
    if (bus_->call(adapter_, kAdapterInterface, "StartDiscovery")) return IoStatus::success;
    bus_->remove_listener(std::exchange(listener_, 0));
    return IoStatus::error;
  }

  void stop() override {
    if (listener_ == 0) return;
    bus_->remove_listener(std::exchange(listener_, 0));
    (void)bus_->call(adapter_, kAdapterInterface, "StopDiscovery");
  }

 private:
  // Runs on the bus's signal thread, which has read the device already: the
  // queue (the layer's worker, which may be waiting on a printer's status
  // answer within a short bound) only gets the result.
  BluezBus::Listener reporter() {
    return [bus = std::weak_ptr(bus_), prefix = adapter_ + "/", links = links_, found = found_,
            queue = &queue_](const DeviceInfo& device) {
      if (!device.path.starts_with(prefix)) return;
      queue->post([bus, device, links, found] {
        // Locked here, not on the signal thread: the last owner there would
        // join that thread from itself.
        if (auto owner = bus.lock()) found(std::make_shared<BluezDevice>(owner, device, links));
      });
    };
  }

  std::shared_ptr<BluezBus> bus_;
  DeviceLinks links_;
  std::function<void(DevicePtr)> found_;
  CallbackQueue& queue_;
  std::string adapter_;
  int listener_ = 0;
};

}  // namespace

BluezFramework::BluezFramework(std::shared_ptr<BluezBus> bus, DeviceLinks links)
    : bus_(std::move(bus)), links_(std::move(links)) {}

std::optional<int> BluezFramework::host_controller_power_state() {
  auto objects = bus_->objects();
  const AdapterInfo* adapter = objects ? objects->default_adapter() : nullptr;
  if (adapter == nullptr) return std::nullopt;
  return adapter->powered ? kPowerStateOn : 0;
}

std::vector<DevicePtr> BluezFramework::paired_devices() {
  std::vector<DevicePtr> paired;
  auto objects = bus_->objects();
  const AdapterInfo* adapter = objects ? objects->default_adapter() : nullptr;
  if (adapter == nullptr) return paired;
  for (const auto& device : objects->devices) {
    if (device.adapter == adapter->path && device.paired) {
      paired.push_back(std::make_shared<BluezDevice>(bus_, device, links_));
    }
  }
  return paired;
}

DevicePtr BluezFramework::device_with_address(std::string_view address) {
  auto objects = bus_->objects();
  const AdapterInfo* adapter = objects ? objects->default_adapter() : nullptr;
  if (adapter == nullptr) return nullptr;
  for (const auto& device : objects->devices) {
    if (device.adapter == adapter->path && addresses_equal(device.address, address)) {
      return std::make_shared<BluezDevice>(bus_, device, links_);
    }
  }
  return nullptr;
}

std::unique_ptr<Inquiry> BluezFramework::make_inquiry(std::function<void(DevicePtr)> found, CallbackQueue& queue) {
  return std::make_unique<BluezInquiry>(bus_, links_, std::move(found), queue);
}

}  // namespace kuvari::printing::bluetooth::platform::bluez
