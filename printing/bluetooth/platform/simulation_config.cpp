/*
 * Decodes the simulation JSON into a SimulationConfig, checking each field and stopping at the
 * first error. The message names that field and is prefixed by its path, as in devices[2]:
 * `services`: …. Absent optional fields keep the struct defaults, while a field present with the
 * wrong type is an error rather than being ignored. Relative output names resolve against the
 * given folder, addresses are normalised to lower case with dashes, and a repeated address fails.
 */
#include "printing/bluetooth/platform/simulation_config.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "printing/bluetooth/platform/address.h"
#include "printing/common/json_decode.h"

namespace kuvari::printing::bluetooth::platform {
namespace {

// An absent key yields `fallback`; a present key that is not a boolean fails, with the key named
// in the message.
Result<bool> bool_field(const Json& object, std::string_view key, bool fallback) {
  const Json* value = printing::optional_field(object, key);
  if (value == nullptr) return fallback;
  auto decoded = printing::decode_bool(*value);
  if (!decoded) return fail(fmt::format("`{}`: {}", key, decoded.error()));
  return *decoded;
}

Result<std::optional<std::string>> text_field(const Json& object, std::string_view key) {
  const Json* value = printing::optional_field(object, key);
  if (value == nullptr) return std::optional<std::string>{};
  auto decoded = printing::decode_string(*value);
  if (!decoded) return fail(fmt::format("`{}`: {}", key, decoded.error()));
  return std::optional<std::string>{*decoded};
}

// decode_u8 rejects values that do not fit in a byte; the range check then keeps 0 and anything
// above 30 out of the config.
Result<std::uint8_t> channel_value(const Json& value) {
  auto decoded = printing::decode_u8(value);
  if (!decoded) return fail(decoded.error());
  if (*decoded < 1 || *decoded > 30) return fail(fmt::format("RFCOMM channel {} outside 1..30", *decoded));
  return *decoded;
}

// Returns null both when the key is absent and when the value is not a sequence. Callers run
// expect_array_or_absent first, so the second case fails instead of being skipped.
const Json* array_field(const Json& object, std::string_view key) {
  const Json* value = printing::optional_field(object, key);
  return value != nullptr && value->is_array() ? value : nullptr;
}

Result<void> expect_array_or_absent(const Json& object, std::string_view key) {
  const Json* value = printing::optional_field(object, key);
  if (value != nullptr && !value->is_array())
    return fail(fmt::format("`{}`: {}", key, printing::invalid_type(*value, "a sequence")));
  return {};
}

// "00:11:22:AA:BB:CC" or "00-11-22-aa-bb-cc" → "00-11-22-aa-bb-cc".
Result<std::string> canonical_address(const std::string& text) {
  const std::string normalised = normalise_address(text);
  // Both the input and its normalised form must be 17 characters: six pairs of hex digits, with a
  // dash at indexes 2, 5, 8, 11 and 14 after normalising. Checking the input length too rejects
  // text that normalising would lengthen or shorten to 17.
  bool ok = normalised.size() == 17 && text.size() == 17;
  for (std::size_t i = 0; ok && i < normalised.size(); ++i) {
    ok = i % 3 == 2 ? normalised[i] == '-' : std::isxdigit(static_cast<unsigned char>(normalised[i])) != 0;
  }
  if (!ok) return fail(fmt::format("`address`: \"{}\" is not a Bluetooth address like 00:11:22:33:44:55", text));
  std::string out = normalised;
  std::ranges::transform(out, out.begin(),
                         [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
  return out;
}

Result<SimulatedService> parse_service(const Json& value) {
  if (!value.is_object()) return fail(printing::invalid_type(value, "a service object"));
  SimulatedService service;
  auto name = text_field(value, "name");
  if (!name) return fail(name.error());
  service.name = *name;
  if (auto checked = expect_array_or_absent(value, "uuids"); !checked) return fail(checked.error());
  if (const Json* uuids = array_field(value, "uuids")) {
    for (const auto& item : *uuids) {
      auto text = printing::decode_string(item);
      if (!text) return fail(fmt::format("`uuids`: {}", text.error()));
      auto uuid = Uuid::parse(*text);
      // Uuid::parse accepts 4 or 8 hex digits, optionally after 0x, or the 36-character dashed
      // form.
      if (!uuid) return fail(fmt::format("`uuids`: \"{}\" is not a UUID like 0x1101", *text));
      service.uuids.push_back(*uuid);
    }
  }
  if (const Json* channel = printing::optional_field(value, "channel")) {
    auto id = channel_value(*channel);
    if (!id) return fail(fmt::format("`channel`: {}", id.error()));
    service.channel = *id;
  }
  return service;
}

// Each flag's fallback is the value already in target, which is the SimulatedDevice default; so an
// absent key leaves discoverable true and paired false.
Result<void> parse_flags(const Json& value, SimulatedDevice& device) {
  struct Flag {
    std::string_view key;
    bool* target;
  };
  for (auto [key, target] :
       {Flag{"paired", &device.paired}, Flag{"discoverable", &device.discoverable},
        Flag{"connectable", &device.connectable}, Flag{"acceptsPairing", &device.accepts_pairing}}) {
    auto flag = bool_field(value, key, *target);
    if (!flag) return fail(flag.error());
    *target = *flag;
  }
  return {};
}

Result<SimulatedStatus> status_field(const Json& object) {
  static constexpr std::pair<std::string_view, SimulatedStatus> kNames[] = {
      {"ok", SimulatedStatus::ok},
      {"paper-near-end", SimulatedStatus::paper_near_end},
      {"paper-end", SimulatedStatus::paper_end},
      {"cover-open", SimulatedStatus::cover_open},
      {"silent", SimulatedStatus::silent},
  };
  auto text = text_field(object, "status");
  if (!text) return fail(text.error());
  // No status key means ok. Names match exactly, so "OK" or "paper_end" fail.
  if (!*text) return SimulatedStatus::ok;
  for (const auto& [name, status] : kNames) {
    if (**text == name) return status;
  }
  return fail(fmt::format("`status`: \"{}\" is not one of ok, paper-near-end, paper-end, cover-open, silent", **text));
}

Result<SimulatedDevice> parse_device(const Json& value, const std::filesystem::path& base_dir) {
  if (!value.is_object()) return fail(printing::invalid_type(value, "a device object"));
  SimulatedDevice device;
  auto address_json = printing::require_field(value, "address");
  if (!address_json) return fail(address_json.error());
  auto address_text = printing::decode_string(**address_json);
  if (!address_text) return fail(fmt::format("`address`: {}", address_text.error()));
  auto address = canonical_address(*address_text);
  if (!address) return fail(address.error());
  device.address = *address;
  auto name = text_field(value, "name");
  if (!name) return fail(name.error());
  device.name = *name;
  if (auto flags = parse_flags(value, device); !flags) return fail(flags.error());
  // Both keys are type-checked before either is read, so a bad openChannels fails even when
  // services is valid.
  for (auto key : {"services", "openChannels"}) {
    if (auto checked = expect_array_or_absent(value, key); !checked) return fail(checked.error());
  }
  if (const Json* services = array_field(value, "services")) {
    for (const auto& item : *services) {
      auto service = parse_service(item);
      if (!service) return fail(fmt::format("`services`: {}", service.error()));
      device.services.push_back(std::move(*service));
    }
  }
  if (const Json* channels = array_field(value, "openChannels")) {
    for (const auto& item : *channels) {
      auto id = channel_value(item);
      if (!id) return fail(fmt::format("`openChannels`: {}", id.error()));
      device.open_channels.push_back(*id);
    }
  }
  auto output = text_field(value, "output");
  if (!output) return fail(output.error());
  // An empty output string means no file, just like an absent key.
  if (*output && !(*output)->empty()) device.output = base_dir / **output;  // an absolute name replaces the base
  auto status = status_field(value);
  if (!status) return fail(status.error());
  device.status = *status;
  // A null paperLeft means unlimited paper, like an absent one. Only an unsigned integer is
  // accepted, so 5.0 or -1 fail.
  if (const Json* left = printing::optional_field(value, "paperLeft"); left != nullptr && !left->is_null()) {
    if (!left->is_number_unsigned())
      return fail(fmt::format("`paperLeft`: {}", printing::invalid_type(*left, "a byte count")));
    device.paper_left = left->get<std::uint64_t>();
  }
  return device;
}

}  // namespace

Result<SimulationConfig> parse_simulation_config(std::string_view text, const std::filesystem::path& base_dir) {
  auto json = printing::parse_strict(text);
  if (!json) return fail(json.error());
  if (!json->is_object()) return fail(printing::invalid_type(*json, "an object"));
  SimulationConfig config;
  // powered defaults to true, so a file without devices is a powered adapter with nothing to find.
  auto powered = bool_field(*json, "powered", true);
  if (!powered) return fail(powered.error());
  config.powered = *powered;
  if (auto checked = expect_array_or_absent(*json, "devices"); !checked) return fail(checked.error());
  const Json* devices = array_field(*json, "devices");
  if (devices == nullptr) return config;
  // The index is kept for the error prefix. The duplicate check compares canonical addresses, so
  // 00:11:22:AA:BB:CC and 00-11-22-aa-bb-cc collide.
  for (std::size_t i = 0; i < devices->size(); ++i) {
    auto device = parse_device((*devices)[i], base_dir);
    if (!device) return fail(fmt::format("devices[{}]: {}", i, device.error()));
    const bool repeated =
        std::ranges::any_of(config.devices, [&](const SimulatedDevice& d) { return d.address == device->address; });
    if (repeated) return fail(fmt::format("devices[{}]: address {} listed twice", i, device->address));
    config.devices.push_back(std::move(*device));
  }
  return config;
}

}  // namespace kuvari::printing::bluetooth::platform
