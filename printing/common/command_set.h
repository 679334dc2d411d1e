#pragma once
// What a transport hands to the shell: each command whole, its name, permission
// set and argument specs beside its body. A body is shell-agnostic: decoded
// arguments in, JSON result or message out.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "printing/common/records.h"
#include "printing/common/station_records.h"

namespace kuvari::printing {

enum class ArgType {
  String,          // required string
  OptionalString,  // string, null or absent
  OptionalU8,      // integer 0..255, null or absent
  OptionalBool,    // true or false, null or absent
  Bytes,           // array of integers 0..255
  PrintPrefs,      // required record
  OptionalUsbPreferred,
  OptionalCupsPreferred,
  OptionalPreferredDevice,
  Stations,  // required list of kitchen stations
};

struct ArgSpec {
  std::string_view key;
  ArgType type;
};

// Names and keys point at constants: a spec outlives every copy of it.
struct CommandSpec {
  std::string_view name;
  std::string_view permission_set;
  std::span<const ArgSpec> args;
  std::string_view worker_failure_prefix;
  // Runs external tools (or waits on the CUPS scheduler): kept off the threads
  // every other command needs, so a hung tool cannot stall them.
  bool runs_tools = false;
};

using ArgValue = std::variant<std::string, std::uint8_t, bool, std::vector<std::uint8_t>, PrintPrefs, UsbPreferred,
                              CupsPreferred, PreferredDevice, Stations>;

// Decoded, type-checked arguments of one command invocation.
class CommandArgs {
 public:
  void set(const std::string& key, ArgValue value) { values_.insert_or_assign(key, std::move(value)); }

  // Required argument; the caller guarantees presence and type.
  template <class T>
  const T& get(const std::string& key) const {
    return std::get<T>(values_.at(key));
  }

  // Optional argument: absent or null gives nullopt.
  template <class T>
  std::optional<T> get_opt(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return std::get<T>(it->second);
  }

 private:
  std::map<std::string, ArgValue> values_;
};

using CommandBody = std::function<Result<Json>(const CommandArgs&)>;

struct Command {
  CommandSpec spec;
  CommandBody body;
};

using CommandSet = std::vector<Command>;

}  // namespace kuvari::printing
