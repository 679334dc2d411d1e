#pragma once
// What a transport hands to the shell: its command bodies by name. A body is
// shell-agnostic: decoded arguments in, JSON result or message out.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/result.h"
#include "printing/common/records.h"
#include "printing/common/station_records.h"

namespace kuvari::common {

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

struct NamedCommand {
  std::string_view name;
  CommandBody body;
};

using CommandSet = std::vector<NamedCommand>;

}  // namespace kuvari::common
