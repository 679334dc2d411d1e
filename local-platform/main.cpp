// kuvari-local-platform: the restaurant platform and sign-in service on this machine.
#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <thread>

#include "local-platform/demo/busy_profile.h"
#include "local-platform/demo/demo_data.h"
#include "local-platform/demo/demo_orders.h"
#include "local-platform/options.h"

namespace {

// The handler only writes a byte (async-signal-safe); a thread reads it and stops the server.
int g_stop_pipe[2] = {-1, -1};

void on_signal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] auto n = ::write(g_stop_pipe[1], &byte, 1);
  errno = saved;
}

class StopOnSignal {
 public:
  explicit StopOnSignal(kuvari::local_platform::Platform& platform) {
    if (::pipe2(g_stop_pipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    waiter_ = std::thread([&platform] {
      char byte = 0;
      while (::read(g_stop_pipe[0], &byte, 1) < 0 && errno == EINTR) {
      }
      platform.stop();
    });
    struct sigaction sa {};
    sa.sa_handler = on_signal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGTERM, &sa, nullptr);
  }
  ~StopOnSignal() {
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    on_signal(0);  // wakes the waiter when the server ended on its own
    waiter_.join();
    ::close(g_stop_pipe[0]);
    ::close(g_stop_pipe[1]);
  }

 private:
  std::thread waiter_;
};

}  // namespace

int main(int argc, char** argv) {
  using namespace kuvari::local_platform;
  auto options = parse_options(argc, argv);
  if (!options) {
    std::cerr << options.error() << "\n\n" << usage();
    return 2;
  }
  if (options->help) {
    std::cout << usage();
    return 0;
  }
  // Everything in the data folder is the owner's alone.
  ::umask(077);
  try {
    Platform platform(options->config);
    int port = platform.bind();
    std::unique_ptr<demo::DemoOrders> orders;
    if (options->demo) {
      bool busy = options->demo_profile == "busy";
      auto started = std::chrono::steady_clock::now();
      auto rid =
          busy ? demo::seed_busy(platform, options->demo_account) : demo::seed_demo(platform, options->demo_account);
      if (rid) {
        platform.log(fmt::format(
            "[demo] dados prontos em {} ms",
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count()));
        bool default_password = options->demo_account.password == demo::DemoOptions{}.password;
        platform.log(
            fmt::format("[demo] conta: {} senha: {}", options->demo_account.email,
                        default_password ? options->demo_account.password : "(a informada em --demo-password)"));
        orders = std::make_unique<demo::DemoOrders>(platform, *rid, options->demo_order_every.value_or(busy ? 10 : 45));
      } else {
        platform.log("[demo] a pasta de dados já tem outras contas; nada foi criado");
      }
    }
    StopOnSignal stop_on_signal(platform);
    // Starters wait for this line on a pipe.
    std::cout << fmt::format("listening on {}", platform.base_url()) << '\n' << std::flush;
    (void)port;
    if (!platform.run()) {
      // A handler still holds the database: leave without tearing down what it uses (SQLite's journal keeps
      // the data whole).
      platform.log("[parada] requisições ainda em andamento no prazo de parada; encerrando sem esperar por elas");
      std::_Exit(0);
    }
    orders.reset();
  } catch (const std::exception& e) {
    std::cerr << "kuvari-local-platform: " << e.what() << '\n';
    return 1;
  }
  return 0;
}
