#pragma once
// Command-line options of kuvari-local-platform.
#include <string>

#include "local-platform/demo/demo_data.h"
#include "local-platform/http/server.h"
#include "base/result.h"

namespace kuvari::local_platform {

struct Options {
  Config config;
  bool demo = false;
  demo::DemoOptions demo_account;
  int demo_order_every = 45;
  bool help = false;
};

Result<Options> parse_options(int argc, char** argv);
std::string usage();

}  // namespace kuvari::local_platform
