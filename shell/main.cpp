// Process entry: shared states, command registry, dispatcher, then the window.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "printing/common/data_dir.h"
#include "shell/app/app_context.h"
#include "shell/app/app_pages.h"
#include "shell/app/process_setup.h"
#include "shell/bridge/dispatcher.h"
#include "shell/build_settings.h"
#include "shell/log/app_log.h"
#include "shell/log/command_log.h"
#include "shell/log/system_info.h"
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

  namespace log = kuvari::shell::log;
  // Destroyed in reverse order: the dispatcher waits for the command bodies
  // still running, the pool joins its threads, the states go, then the log
  // writes what is left.
  auto state_dir = kuvari::printing::per_user_state_dir();
  log::AppLog app_log(state_dir ? std::optional(*state_dir) : std::nullopt);
  app_log.write(log::Level::info, "app",
                std::string(kuvari::settings::kProductName) + " " + std::string(kuvari::settings::kVersion) +
                    " started on " + log::os_description());
  log::CommandLog command_log([&app_log](log::Level level, std::string_view tag, std::string_view message) {
    app_log.write(level, tag, message);
  });
  kuvari::shell::AppContext context;
  kuvari::shell::WorkerPool pool;
  const kuvari::shell::Dispatcher dispatcher(
      kuvari::shell::build_command_registry(context, app_log), pool, kuvari::shell::main_window_grants(),
      [&command_log](std::string_view command, const kuvari::printing::CommandArgs& args,
                     const kuvari::Result<kuvari::Json>& result,
                     const kuvari::printing::PrintTrace& trace) { command_log.record(command, args, result, trace); });
  const int status = kuvari::shell::run_web_shell(options, dispatcher);
  app_log.write(log::Level::info, "app", "window closed (exit status " + std::to_string(status) + ")");
  // A printer that stopped answering must not hold the exit (and its port) for minutes. Leaving the
  // running bodies behind loses nothing: settings files are replaced whole, and the system releases
  // ports, locks and sockets.
  if (!dispatcher.wait_idle(kQuitGrace)) {
    app_log.write(log::Level::warn, "app", "commands still running at exit were left behind");
    app_log.flush(kQuitGrace);
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}
