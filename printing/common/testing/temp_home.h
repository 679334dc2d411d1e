#pragma once
// Points the per-user data folder at a fresh temporary folder for one test.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/testing/temp_dir.h"

namespace kuvari::testing_support {

class TempHome {
 public:
  TempHome() {
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    ::setenv("XDG_DATA_HOME", (folder_.path() / "data").c_str(), 1);
  }
  ~TempHome() {
    if (old_.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
  }
  const std::filesystem::path& root() const { return folder_.path(); }

 private:
  TempDir folder_{"kuvari-test"};
  std::string old_;
};

}  // namespace kuvari::testing_support
