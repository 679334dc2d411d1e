// Process entry: shared states, command registry, dispatcher, then the window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/app/app_context.h"
#include "shell/app/app_pages.h"
#include "shell/app/process_setup.h"
#include "shell/bridge/dispatcher.h"
#include "shell/build_settings.h"
#include "shell/runtime/worker_pool.h"
#include "shell/webview/web_shell.h"

namespace {

constexpr std::chrono::milliseconds kQuitGrace{2000};

bool parse_options(int argc, char** argv, kuvari::shell::ShellOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (!kuvari::settings::kAutomationAllowed) {
      std::fprintf(stderr, "kuvari-adm takes no arguments in this build\n");
      return false;
    }
    if (arg == "--automation") {
      options.automation = true;
    } else if (arg == "--dev") {
      options.dev_server = true;
    } else if (arg == "--platform-url" && i + 1 < argc) {
      options.platform_url = argv[++i];
      if (!kuvari::shell::is_platform_address(options.platform_url)) {
        std::fprintf(stderr, "kuvari-adm: --platform-url takes an http(s) address\n");
        return false;
      }
    } else {
      std::fprintf(stderr, "kuvari-adm: unknown argument %s\n", arg.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  kuvari::shell::prepare_process();
  kuvari::shell::ShellOptions options;
  if (!parse_options(argc, argv, options)) return 2;

  // Destroyed in reverse order: the dispatcher waits for the command bodies
  // still running, the pool joins its threads, then the states go.
  kuvari::shell::AppContext context;
  kuvari::shell::WorkerPool pool;
  const kuvari::shell::Dispatcher dispatcher(kuvari::shell::build_command_registry(context), pool);
  const int status = kuvari::shell::run_web_shell(options, dispatcher);
  // A printer that stopped answering must not hold the exit (and its port) for minutes. Leaving the
  // running bodies behind loses nothing: settings files are replaced whole, and the system releases
  // ports, locks and sockets.
  if (!dispatcher.wait_idle(kQuitGrace)) {
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
