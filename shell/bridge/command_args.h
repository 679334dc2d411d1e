#pragma once
// Decoded, type-checked arguments of one command invocation.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "printing/common/records.h"

namespace kuvari::shell {

using ArgValue = std::variant<std::string, std::uint8_t, std::vector<std::uint8_t>, common::PrintPrefs,
                              common::UsbPreferred, common::CupsPreferred, common::PreferredDevice>;

class CommandArgs {
 public:
  void set(const std::string& key, ArgValue value) { values_.insert_or_assign(key, std::move(value)); }

  // Required argument; the dispatcher guarantees presence and type.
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

}  // namespace kuvari::shell
