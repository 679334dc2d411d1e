#pragma once
// The one window, its web view on the embedded UI, and the command bridge.
#include <string>

#include "shell/bridge/dispatcher.h"

namespace kuvari::shell {

struct ShellOptions {
  bool automation = false;   // accept a WebDriver session
  bool dev_server = false;   // load the UI from the development server
  std::string platform_url;  // runtime override of the backend address (dev/test builds)
};

// Runs the GTK main loop until the window closes. Returns the exit status.
int run_web_shell(const ShellOptions& options, const Dispatcher& dispatcher);

}  // namespace kuvari::shell
