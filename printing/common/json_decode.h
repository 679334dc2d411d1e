#pragma once
// Decoding of JSON values into typed fields, with reasons worded like a
// conventional strict deserializer ("missing field `x`", "invalid type: ...").
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace kuvari::printing {

// "string \"abc\"", "integer `5`", "floating point `1.5`", "boolean `true`",
// "null", "sequence", "map".
std::string describe_unexpected(const Json& value);

std::string invalid_type(const Json& value, std::string_view expected);
std::string missing_field(std::string_view field);
std::string duplicate_field(std::string_view field);
std::string unknown_variant(std::string_view got, std::span<const std::string_view> accepted);

Result<std::string> decode_string(const Json& value);
Result<std::uint8_t> decode_u8(const Json& value);
Result<std::int64_t> decode_i64(const Json& value);
Result<bool> decode_bool(const Json& value);
// A JSON array of integers 0..255.
Result<std::vector<std::uint8_t>> decode_bytes(const Json& value);
// One of the accepted texts.
Result<std::string> decode_variant(const Json& value, std::span<const std::string_view> accepted);

// Strict parse of a whole document: no trailing content, no repeated key in
// any object. Returns the reason on failure.
Result<Json> parse_strict(std::string_view text);

// Reads a required field of a record object.
Result<const Json*> require_field(const Json& object, std::string_view field);
// Reads an optional field: absent or null gives nullptr.
const Json* optional_field(const Json& object, std::string_view field);

}  // namespace kuvari::printing
