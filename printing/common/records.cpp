/*
 * Turns the four settings records into JSON and back, and checks their string lengths before they
 * are stored. The three preferred-device decoders share decode_pair_with_width. It checks that the
 * value is an object, then reads the two strings and the optional width in that order, and hands
 * back the first failure as it came.
 */
#include "printing/common/records.h"

#include <fmt/format.h>

#include <array>
#include <string_view>

#include "printing/common/json_decode.h"

namespace kuvari::printing {
namespace {

// These are the only texts decode_print_prefs accepts for autoConnect.
constexpr std::array<std::string_view, 3> kAutoConnectTexts{"bluetooth", "usb", "none"};

// An absent width writes no key at all, which width_field reads back as an absent width.
void put_width(Json& out, const std::optional<std::uint8_t>& width) {
  if (width) out["paperWidth"] = *width;
}

// A missing key fails with require_field's reason; a present key of the wrong kind fails with
// decode_string's.
Result<std::string> string_field(const Json& object, std::string_view key) {
  auto field = require_field(object, key);
  if (!field) return fail(field.error());
  return decode_string(**field);
}

Result<std::optional<std::uint8_t>> width_field(const Json& object) {
  const Json* field = optional_field(object, "paperWidth");
  if (field == nullptr) return std::optional<std::uint8_t>{};
  auto width = decode_u8(*field);
  if (!width) return fail(width.error());
  return std::optional<std::uint8_t>{*width};
}

// The three preferred-device records share one shape: two strings and an
// optional width.
template <class Record>
Result<Record> decode_pair_with_width(const Json& value, std::string_view type_name, std::string_view first,
                                      std::string_view second) {
  if (!value.is_object()) return fail(invalid_type(value, std::string("struct ") + std::string(type_name)));
  auto a = string_field(value, first);
  if (!a) return fail(a.error());
  auto b = string_field(value, second);
  if (!b) return fail(b.error());
  auto width = width_field(value);
  if (!width) return fail(width.error());
  // The record is built by position, so each record's fields must be declared as first string,
  // second string, width.
  return Record{std::move(*a), std::move(*b), *width};
}

// Counts bytes, not characters: a name of exactly 255 bytes passes, 256 fails, and multibyte text
// reaches the limit with fewer characters.
Result<void> check_name(const std::string& name) {
  if (name.size() > kMaxNameBytes)
    return fail(
        fmt::format("O nome da impressora é longo demais ({} bytes; o máximo é {}).", name.size(), kMaxNameBytes));
  return {};
}

}  // namespace

// The path is checked first, so a record with both fields too long reports only the path.
Result<void> check_lengths(const UsbPreferred& preferred) {
  if (preferred.path.size() > kMaxPathBytes)
    return fail(fmt::format("O caminho da porta é longo demais ({} bytes; o máximo é {}).", preferred.path.size(),
                            kMaxPathBytes));
  return check_name(preferred.name);
}

Result<void> check_lengths(const CupsPreferred& preferred) {
  if (auto name = check_name(preferred.name); !name) return name;
  return check_name(preferred.display_name);
}

Result<void> check_lengths(const PreferredDevice& preferred) {
  // The id is the device's address: never longer than a name.
  if (auto id = check_name(preferred.id); !id) return id;
  return check_name(preferred.name);
}

Json to_json(const PrintPrefs& prefs) {
  return Json{{"autoConnect", prefs.auto_connect}};
}

Json to_json(const UsbPreferred& preferred) {
  Json out{{"path", preferred.path}, {"name", preferred.name}};
  put_width(out, preferred.paper_width);
  return out;
}

Json to_json(const CupsPreferred& preferred) {
  Json out{{"name", preferred.name}, {"displayName", preferred.display_name}};
  put_width(out, preferred.paper_width);
  return out;
}

Json to_json(const PreferredDevice& preferred) {
  Json out{{"id", preferred.id}, {"name", preferred.name}};
  put_width(out, preferred.paper_width);
  return out;
}

// Any autoConnect text outside kAutoConnectTexts fails here, so a decoded preference is always one
// of the three.
Result<PrintPrefs> decode_print_prefs(const Json& value) {
  if (!value.is_object()) return fail(invalid_type(value, "struct PrintPrefs"));
  auto field = require_field(value, "autoConnect");
  if (!field) return fail(field.error());
  auto text = decode_variant(**field, kAutoConnectTexts);
  if (!text) return fail(text.error());
  return PrintPrefs{*text};
}

// The keys read here are the ones to_json writes for the same record.
Result<UsbPreferred> decode_usb_preferred(const Json& value) {
  return decode_pair_with_width<UsbPreferred>(value, "UsbPreferred", "path", "name");
}

Result<CupsPreferred> decode_cups_preferred(const Json& value) {
  return decode_pair_with_width<CupsPreferred>(value, "CupsPreferred", "name", "displayName");
}

Result<PreferredDevice> decode_preferred_device(const Json& value) {
  return decode_pair_with_width<PreferredDevice>(value, "PreferredDevice", "id", "name");
}

}  // namespace kuvari::printing
