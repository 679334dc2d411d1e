#pragma once
// Points the per-user data folder at a fresh temporary folder for one test.
#include <cstdlib>
#include <filesystem>
#include <string>

namespace kuvari::testing_support {

class TempHome {
 public:
  TempHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kuvari-test-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data());
    if (const char* old = std::getenv("XDG_DATA_HOME")) old_ = old;
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  ~TempHome() {
    if (old_.empty())
      ::unsetenv("XDG_DATA_HOME");
    else
      ::setenv("XDG_DATA_HOME", old_.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
  std::string old_;
};

}  // namespace kuvari::testing_support
