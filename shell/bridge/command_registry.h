#pragma once
// Every command the app answers, each with its spec and body, in the order added; the shell's
// plugin commands (the opener) have a body only: their permission and arguments are the shell's.
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "printing/common/command_set.h"

namespace kuvari::shell {

using printing::ArgSpec;
using printing::ArgType;
using printing::ArgValue;
using printing::Command;
using printing::CommandArgs;
using printing::CommandBody;
using printing::CommandSpec;

class CommandRegistry {
 public:
  void add(Command command) {
    const std::string name(command.spec.name);
    if (auto it = index_.find(name); it != index_.end()) {
      commands_[it->second] = std::move(command);
      return;
    }
    index_.emplace(name, commands_.size());
    commands_.push_back(std::move(command));
  }
  void add(const CommandSpec& spec, CommandBody body) { add(Command{spec, std::move(body)}); }
  void add(printing::CommandSet commands) {
    for (auto& command : commands) add(std::move(command));
  }
  void add_shell(std::string_view name, CommandBody body) {
    shell_.insert_or_assign(std::string(name), std::move(body));
  }

  const Command* find(std::string_view name) const {
    auto it = index_.find(std::string(name));
    return it == index_.end() ? nullptr : &commands_[it->second];
  }
  const CommandBody* find_shell(std::string_view name) const {
    auto it = shell_.find(std::string(name));
    return it == shell_.end() ? nullptr : &it->second;
  }
  const std::vector<Command>& commands() const { return commands_; }

 private:
  std::vector<Command> commands_;
  std::map<std::string, std::size_t> index_;
  std::map<std::string, CommandBody> shell_;
};

}  // namespace kuvari::shell
