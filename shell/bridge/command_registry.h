#pragma once
// Command bodies by name. Transports register theirs at start-up; a body is
// shell-agnostic: decoded arguments in, JSON result or message out.
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/bridge/command_args.h"

namespace kuvari::shell {

using CommandBody = std::function<Result<Json>(const CommandArgs&)>;

class CommandRegistry {
 public:
  void add(std::string_view name, CommandBody body) { bodies_.insert_or_assign(std::string(name), std::move(body)); }
  const CommandBody* find(std::string_view name) const {
    auto it = bodies_.find(std::string(name));
    return it == bodies_.end() ? nullptr : &it->second;
  }

 private:
  std::map<std::string, CommandBody> bodies_;
};

}  // namespace kuvari::shell
