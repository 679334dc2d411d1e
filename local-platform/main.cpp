// kuvari-local-platform: the restaurant platform and sign-in service on this machine.
#include <fmt/format.h>

#include <chrono>
#include <csignal>
#include <iostream>
#include <memory>
#include <thread>

#include "local-platform/demo/busy_profile.h"
#include "local-platform/demo/demo_data.h"
#include "local-platform/demo/demo_orders.h"
#include "local-platform/options.h"

namespace {
kuvari::local_platform::Platform* g_platform = nullptr;
void on_signal(int) {
  if (g_platform) g_platform->stop();
}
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
    g_platform = &platform;
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    std::cout << fmt::format("listening on {}", platform.base_url()) << std::endl;
    (void)port;
    platform.run();
    g_platform = nullptr;
    orders.reset();
  } catch (const std::exception& e) {
    std::cerr << "kuvari-local-platform: " << e.what() << std::endl;
    return 1;
  }
  return 0;
}
