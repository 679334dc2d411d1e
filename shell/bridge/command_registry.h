#pragma once
// Command bodies by name. Each transport hands over its set at start-up.
#include <map>
#include <string>
#include <string_view>

#include "base/result.h"
#include "printing/common/command_set.h"
#include "shell/bridge/command_args.h"

namespace kuvari::shell {

using common::CommandBody;

class CommandRegistry {
 public:
  void add(std::string_view name, CommandBody body) { bodies_.insert_or_assign(std::string(name), std::move(body)); }
  void add(common::CommandSet commands) {
    for (auto& command : commands) add(command.name, std::move(command.body));
  }
  const CommandBody* find(std::string_view name) const {
    auto it = bodies_.find(std::string(name));
    return it == bodies_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, CommandBody> bodies_;
};

}  // namespace kuvari::shell
