#pragma once
// A temporary folder whose path holds no printer keyword, so names and ranks
// derived from fixture paths do not depend on the random suffix.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "printing/serial/port_classification.h"

namespace kuvari::printing::serial::testing_support {

class TempDir {
 public:
  TempDir() {
    for (;;) {
      std::string pattern = (std::filesystem::temp_directory_path() / "kuvari-serial-XXXXXX").string();
      root_ = ::mkdtemp(pattern.data());
      if (!looks_like_printer(root_.string(), "")) break;
      std::filesystem::remove(root_);
    }
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_;
};

}  // namespace kuvari::printing::serial::testing_support
