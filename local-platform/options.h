#pragma once
// Command-line options of kuvari-local-platform.
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/demo/demo_data.h"
#include "local-platform/platform.h"

namespace kuvari::local_platform {

struct Options {
  Config config;
  bool demo = false;
  demo::DemoOptions demo_account;
  std::string demo_profile;             // "" (the small demo) or "busy"
  std::optional<int> demo_order_every;  // unset: 45 s, or 10 s for the busy profile
  bool help = false;
};

Result<Options> parse_options(int argc, char** argv);
std::string usage();

}  // namespace kuvari::local_platform
