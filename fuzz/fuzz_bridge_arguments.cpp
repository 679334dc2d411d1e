// The bridge's argument decoding, command by command. The first byte picks a command of the table (its top
// bit: the page sent a byte payload instead of JSON); the rest is the JSON of the arguments. Decoding gives
// typed values or one of the bridge's messages, never an exception; every value it accepts is the one sent,
// an optional argument sent as null or left out stays unset, and a required one left out is refused.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "printing/common/json_decode.h"
#include "printing/common/station_records.h"
#include "shell/app/command_catalogue.h"
#include "shell/bridge/arguments.h"
#include "shell/bridge/bridge_call.h"

namespace {

using namespace kuvari::shell;
using kuvari::Json;
namespace printing = kuvari::printing;

void check(bool ok) {
  if (!ok) std::abort();
}

bool is_optional(ArgType type) {
  return type == ArgType::OptionalString || type == ArgType::OptionalU8 || type == ArgType::OptionalBool ||
         type == ArgType::OptionalUsbPreferred || type == ArgType::OptionalCupsPreferred ||
         type == ArgType::OptionalPreferredDevice;
}

// The decoded value re-encoded; compared with what the page sent as JSON values.
Json sent_again(ArgType type, const CommandArgs& args, const std::string& key) {
  switch (type) {
    case ArgType::String:
    case ArgType::OptionalString:
      return args.get<std::string>(key);
    case ArgType::OptionalU8:
      return args.get<std::uint8_t>(key);
    case ArgType::OptionalBool:
      return args.get<bool>(key);
    case ArgType::Bytes:
      return args.get<std::vector<std::uint8_t>>(key);
    case ArgType::PrintPrefs:
      return printing::to_json(args.get<printing::PrintPrefs>(key));
    case ArgType::OptionalUsbPreferred:
      return printing::to_json(args.get<printing::UsbPreferred>(key));
    case ArgType::OptionalCupsPreferred:
      return printing::to_json(args.get<printing::CupsPreferred>(key));
    case ArgType::OptionalPreferredDevice:
      return printing::to_json(args.get<printing::PreferredDevice>(key));
    case ArgType::Stations:
      return printing::to_json(args.get<printing::Stations>(key));
  }
  std::abort();
}

bool is_set(ArgType type, const CommandArgs& args, const std::string& key) {
  switch (type) {
    case ArgType::String:
    case ArgType::OptionalString:
      return args.get_opt<std::string>(key).has_value();
    case ArgType::OptionalU8:
      return args.get_opt<std::uint8_t>(key).has_value();
    case ArgType::OptionalBool:
      return args.get_opt<bool>(key).has_value();
    case ArgType::Bytes:
      return args.get_opt<std::vector<std::uint8_t>>(key).has_value();
    case ArgType::PrintPrefs:
      return args.get_opt<printing::PrintPrefs>(key).has_value();
    case ArgType::OptionalUsbPreferred:
      return args.get_opt<printing::UsbPreferred>(key).has_value();
    case ArgType::OptionalCupsPreferred:
      return args.get_opt<printing::CupsPreferred>(key).has_value();
    case ArgType::OptionalPreferredDevice:
      return args.get_opt<printing::PreferredDevice>(key).has_value();
    case ArgType::Stations:
      return args.get_opt<printing::Stations>(key).has_value();
  }
  std::abort();
}

const Json* sent_value(const Json& object, const std::string& key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// Records ignore unknown keys and a null width: compare only the fields a record keeps.
bool same_value(ArgType type, const Json& sent, const Json& again) {
  if (!sent.is_object()) return sent == again;
  for (const auto& [key, value] : again.items())
    if (!sent.contains(key) || sent[key] != value) return false;
  const auto width = sent.find("paperWidth");
  return again.contains("paperWidth") || width == sent.end() || width->is_null() || type == ArgType::PrintPrefs;
}

void check_accepted(const CommandSpec& spec, const Json& object, const CommandArgs& args) {
  for (const auto& arg : spec.args) {
    const std::string key(arg.key);
    const Json* sent = sent_value(object, key);
    if (sent == nullptr || (sent->is_null() && is_optional(arg.type))) {
      check(is_optional(arg.type) && !is_set(arg.type, args, key));
      continue;
    }
    check(same_value(arg.type, *sent, sent_again(arg.type, args, key)));
  }
}

// A refusal names the call (not an object) or one argument: missing only when it was not sent.
bool refusal_is_right(const CommandSpec& spec, const Json& object, const std::string& error) {
  if (error == kInvalidCall) return !object.is_object() && !object.is_null();
  for (const auto& arg : spec.args) {
    const std::string key(arg.key);
    const auto missing = "command " + std::string(spec.name) + " missing required key " + key;
    const auto invalid = "invalid args `" + key + "` for command `" + std::string(spec.name) + "`: ";
    if (error == missing) return !is_optional(arg.type) && sent_value(object, key) == nullptr;
    if (error.starts_with(invalid) && error.size() > invalid.size()) return sent_value(object, key) != nullptr;
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const auto table = command_table();
  const CommandSpec& spec = table[data[0] % table.size()];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);

  if (data[0] & 0x80) {
    const InvokePayload bytes = std::vector<std::uint8_t>(text.begin(), text.end());
    auto args = extract_arguments(spec, bytes);
    check(args.has_value() == spec.args.empty());
    if (!args) check(args.error().find("bytes payload") != std::string::npos);
    return 0;
  }

  auto object = printing::parse_strict(text);
  if (!object) return 0;
  kuvari::Result<CommandArgs> args = kuvari::fail("not run");
  try {
    args = extract_arguments(spec, InvokePayload{*object});
  } catch (...) {
    check(false);
  }
  if (args) {
    check(object->is_object() || object->is_null());
    check_accepted(spec, *object, *args);
  } else {
    check(refusal_is_right(spec, *object, args.error()));
  }
  return 0;
}
