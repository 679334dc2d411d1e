/*
 * Turns JSON values into typed fields and builds the error texts for the cases that fail.
 * parse_strict checks syntax and repeated keys for a whole document. require_field and
 * optional_field find a member of an object, and the decode_ functions check one value's kind and
 * range. Every failure goes back as a Result error worded by invalid_type, missing_field,
 * duplicate_field or unknown_variant, with describe_unexpected naming what was found.
 */
#include "printing/common/json_decode.h"

#include <fmt/format.h>

#include <set>

namespace kuvari::printing {

std::string describe_unexpected(const Json& value) {
  switch (value.type()) {
    case Json::value_t::string:
      // Dumping the string again as JSON adds its quotes and escapes any inner quote, as the test
      // expects for a value holding one.
      return fmt::format("string {}", Json(value.get<std::string>()).dump());
    case Json::value_t::number_integer:
      return fmt::format("integer `{}`", value.get<std::int64_t>());
    case Json::value_t::number_unsigned:
      return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case Json::value_t::number_float: {
      double d = value.get<double>();
      std::string text = fmt::format("{}", d);
      // fmt prints 2.0 as 2, so a text with no point, exponent, inf or nan gets .0 appended to
      // read as a float. 2.0 gives 2.0, and 1e20 keeps its exponent form.
      if (text.find_first_of(".eE") == std::string::npos && text.find("inf") == std::string::npos &&
          text.find("nan") == std::string::npos) {
        text += ".0";
      }
      return fmt::format("floating point `{}`", text);
    }
    case Json::value_t::boolean:
      return fmt::format("boolean `{}`", value.get<bool>() ? "true" : "false");
    case Json::value_t::null:
      return "null";
    case Json::value_t::array:
      return "sequence";
    case Json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

std::string invalid_type(const Json& value, std::string_view expected) {
  return fmt::format("invalid type: {}, expected {}", describe_unexpected(value), expected);
}

std::string missing_field(std::string_view field) {
  return fmt::format("missing field `{}`", field);
}

std::string duplicate_field(std::string_view field) {
  return fmt::format("duplicate field `{}`", field);
}

std::string unknown_variant(std::string_view got, std::span<const std::string_view> accepted) {
  std::string list;
  for (std::size_t i = 0; i < accepted.size(); ++i) {
    // Two choices read as "either x or y", one choice stands alone, and three or more read as "one
    // of x, y, z", each name in backticks.
    if (i > 0) list += accepted.size() == 2 ? " or " : ", ";
    list += fmt::format("`{}`", accepted[i]);
  }
  std::string expected = accepted.size() == 1 ? list : (accepted.size() == 2 ? "either " + list : "one of " + list);
  return fmt::format("unknown variant `{}`, expected {}", got, expected);
}

Result<std::string> decode_string(const Json& value) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  return value.get<std::string>();
}

Result<std::uint8_t> decode_u8(const Json& value) {
  // The unsigned branch comes first because the library also counts unsigned numbers as integers.
  // A negative value such as -3 only reaches the signed branch and fails there.
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > 255) return fail(fmt::format("invalid value: integer `{}`, expected u8", n));
    return static_cast<std::uint8_t>(n);
  }
  if (value.is_number_integer()) {
    auto n = value.get<std::int64_t>();
    if (n < 0 || n > 255) return fail(fmt::format("invalid value: integer `{}`, expected u8", n));
    return static_cast<std::uint8_t>(n);
  }
  return fail(invalid_type(value, "u8"));
}

Result<std::int64_t> decode_i64(const Json& value) {
  // Non-negative literals are held as unsigned, so they take the second branch, where 2^63 and
  // above are refused; a float is an invalid type.
  if (value.is_number_integer() && !value.is_number_unsigned()) return value.get<std::int64_t>();
  if (value.is_number_unsigned()) {
    auto n = value.get<std::uint64_t>();
    if (n > static_cast<std::uint64_t>(INT64_MAX))
      return fail(fmt::format("invalid value: integer `{}`, expected i64", n));
    return static_cast<std::int64_t>(n);
  }
  return fail(invalid_type(value, "i64"));
}

Result<bool> decode_bool(const Json& value) {
  if (!value.is_boolean()) return fail(invalid_type(value, "a boolean"));
  return value.get<bool>();
}

Result<std::vector<std::uint8_t>> decode_bytes(const Json& value) {
  if (!value.is_array()) return fail(invalid_type(value, "a sequence"));
  std::vector<std::uint8_t> bytes;
  bytes.reserve(value.size());
  // The first element outside 0..255 ends decoding with that element's reason; no partial vector
  // is returned.
  for (const auto& item : value) {
    auto b = decode_u8(item);
    if (!b) return fail(b.error());
    bytes.push_back(*b);
  }
  return bytes;
}

Result<std::string> decode_variant(const Json& value, std::span<const std::string_view> accepted) {
  if (!value.is_string()) return fail(invalid_type(value, "a string"));
  const auto& text = value.get_ref<const Json::string_t&>();
  for (auto a : accepted) {
    if (text == a) return text;
  }
  return fail(unknown_variant(text, accepted));
}

Result<Json> parse_strict(std::string_view text) {
  std::vector<std::set<std::string>> keys;
  std::string duplicate;
  // keys holds one set per object still open, and a key event goes into the innermost set. So
  // [{"a":1},{"a":1}] passes, while {"a":1,"a":2} records a; only the first repeat is kept.
  auto callback = [&](int /*depth*/, Json::parse_event_t event, Json& parsed) {
    switch (event) {
      case Json::parse_event_t::object_start:
        keys.emplace_back();
        break;
      case Json::parse_event_t::object_end:
        if (!keys.empty()) keys.pop_back();
        break;
      case Json::parse_event_t::key: {
        auto key = parsed.get<std::string>();
        if (!keys.empty() && !keys.back().insert(key).second && duplicate.empty()) duplicate = key;
        break;
      }
      default:
        break;
    }
    return true;
  };
  Json result = Json::parse(text.begin(), text.end(), callback, /*allow_exceptions=*/false);
  // With allow_exceptions false, any syntax error, trailing content included, becomes a discarded
  // value. This check runs before the duplicate one, so broken text reports invalid JSON.
  if (result.is_discarded()) return fail("invalid JSON");
  if (!duplicate.empty()) return fail(duplicate_field(duplicate));
  return result;
}

Result<const Json*> require_field(const Json& object, std::string_view field) {
  auto it = object.find(field);
  if (it == object.end()) return fail(missing_field(field));
  return &*it;
}

const Json* optional_field(const Json& object, std::string_view field) {
  auto it = object.find(field);
  // A null member counts as absent, so "paperWidth":null decodes like an omitted width.
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

}  // namespace kuvari::printing
