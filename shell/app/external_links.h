#pragma once
// Links that leave the app go to the system's handler (browser, mail, phone).
#include <string_view>

#include "base/result.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::shell {

// Only http, https, mailto and tel; anything else is refused.
bool is_external_link(std::string_view url);

Result<void> open_external(std::string_view url);

// The opener's shell command, "plugin:opener|open_url" with argument "url".
void register_opener_commands(CommandRegistry& registry);

}  // namespace kuvari::shell
