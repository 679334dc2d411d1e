/*
 * Parses UUID text into 16 bytes and decides the order of RFCOMM channels a connect tries. Short
 * 16- and 32-bit forms are written into a copy of the base UUID, while the dashed form replaces
 * every byte. collect_rfcomm_channels merges three sources in order: the SPP record's channel, the
 * services' channels (those that look serial before the rest), and the fixed fallbacks. The result
 * holds no duplicates and no zeros.
 */
#include "printing/bluetooth/platform/service_channels.h"

#include <algorithm>
#include <charconv>

#include "printing/common/text.h"

namespace kuvari::printing::bluetooth::platform {
namespace {

// 0000xxxx-0000-1000-8000-00805F9B34FB
constexpr std::array<std::uint8_t, 16> kBaseUuid{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00,
                                                 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};

// The whole input must be consumed, so "1g" fails instead of giving 1; base 16 accepts either
// letter case.
std::optional<std::uint8_t> hex_byte(std::string_view two) {
  std::uint8_t value = 0;
  auto [end, ec] = std::from_chars(two.data(), two.data() + two.size(), value, 16);
  if (ec != std::errc() || end != two.data() + two.size()) return std::nullopt;
  return value;
}

// Writes each hex pair into `uuid` starting at `offset`. An odd length, or a run past byte 16,
// fails. Example: "1101" at offset 2 sets bytes 2 and 3 to 0x11 and 0x01 and leaves the other base
// bytes as they are.
std::optional<Uuid> parse_hex(std::string_view hex, std::size_t offset, Uuid uuid) {
  if (hex.size() % 2 != 0 || offset + hex.size() / 2 > uuid.bytes.size()) return std::nullopt;
  for (std::size_t i = 0; i < hex.size(); i += 2) {
    auto byte = hex_byte(hex.substr(i, 2));
    if (!byte) return std::nullopt;
    uuid.bytes[offset + i / 2] = *byte;
  }
  return uuid;
}

// The service class list is checked first. Only when it lacks the Serial Port UUID is the
// lower-cased name searched for the listed words. A record with neither does not count as serial.
bool looks_like_serial_service(const ServiceRecord& record) {
  if (auto it = record.attributes.find(kServiceClassIdListAttribute);
      it != record.attributes.end() && uuid_array_contains_spp(it->second)) {
    return true;
  }
  if (!record.name) return false;
  return printing::contains_any(printing::to_lower(*record.name), {"serial", "spp", "port", "printer", "print"});
}

// Zero is skipped, and a repeat keeps its first position, so earlier sources decide the order.
void add_unique(std::vector<std::uint8_t>& list, std::uint8_t channel) {
  if (channel != 0 && std::ranges::find(list, channel) == list.end()) list.push_back(channel);
}

}  // namespace

Uuid Uuid::from16(std::uint16_t short_uuid) {
  Uuid uuid{kBaseUuid};
  uuid.bytes[2] = static_cast<std::uint8_t>(short_uuid >> 8);
  uuid.bytes[3] = static_cast<std::uint8_t>(short_uuid & 0xFF);
  return uuid;
}

std::optional<Uuid> Uuid::parse(std::string_view text) {
  if (text.starts_with("0x") || text.starts_with("0X")) text.remove_prefix(2);
  // Four hex digits fill bytes 2 and 3 of the base and eight fill bytes 0 to 3; any other length
  // must be the 36-character dashed form.
  if (text.size() == 4) return parse_hex(text, 2, Uuid{kBaseUuid});
  if (text.size() == 8) return parse_hex(text, 0, Uuid{kBaseUuid});
  if (text.size() != 36) return std::nullopt;
  for (std::size_t dash : {8u, 13u, 18u, 23u}) {
    if (text[dash] != '-') return std::nullopt;
  }
  // Dashes are checked only at the four fixed positions. Stripping every dash and requiring 32
  // characters afterwards rejects text with extra dashes elsewhere.
  std::string hex;
  for (char c : text) {
    if (c != '-') hex.push_back(c);
  }
  if (hex.size() != 32) return std::nullopt;
  return parse_hex(hex, 0, Uuid{});
}

// An element without a UUID is searched as a nested sequence, so lists of lists are covered; an
// empty sequence gives false.
bool uuid_array_contains_spp(const DataElement& array) {
  return std::ranges::any_of(array.elements, [](const DataElement& element) {
    if (element.uuid) return *element.uuid == kSerialPortUuid;
    return uuid_array_contains_spp(element);
  });
}

std::vector<std::uint8_t> collect_rfcomm_channels(const std::optional<ServiceRecord>& spp_record,
                                                  const std::vector<ServiceRecord>& services,
                                                  ChannelFallback fallback) {
  std::vector<std::uint8_t> list;
  if (spp_record && spp_record->rfcomm_channel) add_unique(list, *spp_record->rfcomm_channel);
  std::vector<std::uint8_t> preferred;
  std::vector<std::uint8_t> others;
  for (const auto& record : services) {
    // Channel 0 is dropped here. Each record's channel goes to preferred or others, keeping
    // service order within each list.
    if (!record.rfcomm_channel || *record.rfcomm_channel == 0) continue;
    (looks_like_serial_service(record) ? preferred : others).push_back(*record.rfcomm_channel);
  }
  for (auto channel : preferred) add_unique(list, channel);
  for (auto channel : others) add_unique(list, channel);
  // With without_record_channel, the fallbacks are added only when nothing was found. Example: a
  // serial service on 5 and another on 2 give [5, 2]; with always they give [5, 2, 1, 3].
  if (fallback == ChannelFallback::without_record_channel && !list.empty()) return list;
  for (auto channel : kFallbackChannels) add_unique(list, channel);
  return list;
}

}  // namespace kuvari::printing::bluetooth::platform
