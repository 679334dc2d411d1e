#pragma once
// Calls a transport's command bodies with JSON arguments, without the shell:
// strings, small integers, byte arrays and the record of the command's family
// are decoded with the same decoders the bridge uses; null leaves a key out.
#include <map>
#include <string>
#include <string_view>

#include "printing/common/command_set.h"
#include "printing/common/json_decode.h"

namespace kuvari::testing_support {

class CommandCaller {
 public:
  explicit CommandCaller(printing::CommandSet commands) {
    for (auto& command : commands) bodies_.insert_or_assign(std::string(command.spec.name), std::move(command.body));
  }

  Result<Json> call(std::string_view name, const Json& args = Json::object()) const {
    auto body = bodies_.find(name);
    if (body == bodies_.end()) return fail("no command " + std::string(name));
    printing::CommandArgs decoded;
    for (const auto& [key, value] : args.items()) {
      if (value.is_null()) continue;
      auto arg = decode(name, key, value);
      if (!arg) return fail(arg.error());
      decoded.set(key, std::move(*arg));
    }
    return body->second(decoded);
  }

 private:
  template <class T>
  static Result<printing::ArgValue> wrap(Result<T> decoded) {
    if (!decoded) return fail(decoded.error());
    return printing::ArgValue{std::move(*decoded)};
  }

  static Result<printing::ArgValue> decode(std::string_view command, const std::string& key, const Json& value) {
    if (key == "stations") return wrap(printing::decode_stations(value));
    if (value.is_string()) return wrap(printing::decode_string(value));
    if (value.is_number()) return wrap(printing::decode_u8(value));
    if (value.is_array()) return wrap(printing::decode_bytes(value));
    if (key == "prefs") return wrap(printing::decode_print_prefs(value));
    if (command.starts_with("usb_")) return wrap(printing::decode_usb_preferred(value));
    if (command.starts_with("cups_")) return wrap(printing::decode_cups_preferred(value));
    return wrap(printing::decode_preferred_device(value));
  }

  std::map<std::string, printing::CommandBody, std::less<>> bodies_;
};

}  // namespace kuvari::testing_support
