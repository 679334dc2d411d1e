/*
 * Turns a page's invocation payload into typed command arguments by walking the spec's argument
 * list and decoding each value by its declared type. Optional kinds may be absent or null, and are
 * then left unset. Required kinds must be present. A raw byte payload carries no named values, so
 * it suits only commands that declare no arguments. Error texts name the command and the key.
 */
#include "shell/bridge/arguments.h"

#include <fmt/format.h>

#include "printing/common/json_decode.h"
#include "shell/bridge/bridge_call.h"

namespace kuvari::shell {
namespace {

using printing::ArgType;

// Decides whether an absent or null value skips the argument; an ArgType not listed here falls to
// the default and is treated as required.
bool is_optional(ArgType type) {
  switch (type) {
    case ArgType::OptionalString:
    case ArgType::OptionalU8:
    case ArgType::OptionalBool:
    case ArgType::OptionalUsbPreferred:
    case ArgType::OptionalCupsPreferred:
    case ArgType::OptionalPreferredDevice:
      return true;
    default:
      return false;
  }
}

// Moves a decoded value into the ArgValue variant and keeps the decoder's own error text
// unchanged.
template <class T>
Result<ArgValue> wrap(Result<T> decoded) {
  if (!decoded) return fail(decoded.error());
  return ArgValue{std::move(*decoded)};
}

Result<ArgValue> decode_value(ArgType type, const Json& value) {
  switch (type) {
    case ArgType::String:
    case ArgType::OptionalString:
      return wrap(printing::decode_string(value));
    case ArgType::OptionalU8:
      return wrap(printing::decode_u8(value));
    case ArgType::OptionalBool:
      return wrap(printing::decode_bool(value));
    case ArgType::Bytes:
      return wrap(printing::decode_bytes(value));
    case ArgType::PrintPrefs:
      return wrap(printing::decode_print_prefs(value));
    case ArgType::OptionalUsbPreferred:
      return wrap(printing::decode_usb_preferred(value));
    case ArgType::OptionalCupsPreferred:
      return wrap(printing::decode_cups_preferred(value));
    case ArgType::OptionalPreferredDevice:
      return wrap(printing::decode_preferred_device(value));
    case ArgType::Stations:
      return wrap(printing::decode_stations(value));
  }
  // Reached only for a value outside the enumerators the switch lists.
  return fail("unsupported argument type");
}

}  // namespace

Result<CommandArgs> extract_arguments(const CommandSpec& spec, const InvokePayload& payload) {
  CommandArgs args;
  if (std::holds_alternative<std::vector<std::uint8_t>>(payload)) {
    if (!spec.args.empty()) {
      return fail(fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload", spec.name,
                              spec.args.front().key));
    }
    return args;
  }
  const Json& object = std::get<Json>(payload);
  // A text or a list where the fields should be would read as "no value" for
  // every field: *_set_preferred("x") would clear the saved printer. Null is no arguments.
  if (!object.is_object() && !object.is_null()) return fail(kInvalidCall);
  for (const auto& arg : spec.args) {
    const Json* value = nullptr;
    if (object.is_object()) {
      if (auto it = object.find(arg.key); it != object.end()) value = &*it;
    }
    const bool optional = is_optional(arg.type);
    // A null optional is treated like an absent one and its key is skipped, so get_opt later
    // returns nothing. A null for a required key goes on to its decoder.
    if (value == nullptr || (optional && value->is_null())) {
      if (optional) continue;
      return fail(fmt::format("command {} missing required key {}", spec.name, arg.key));
    }
    auto decoded = decode_value(arg.type, *value);
    if (!decoded)
      return fail(fmt::format("invalid args `{}` for command `{}`: {}", arg.key, spec.name, decoded.error()));
    // Values are stored under their spec key; the loop returns at the first key that fails, in
    // spec order.
    args.set(std::string(arg.key), std::move(*decoded));
  }
  return args;
}

}  // namespace kuvari::shell
