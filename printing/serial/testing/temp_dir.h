#pragma once
// A temporary folder whose path holds no printer keyword, so names and ranks
// derived from fixture paths do not depend on the random suffix.
#include <filesystem>
#include <optional>
#include <string>

#include "base/testing/temp_dir.h"
#include "printing/serial/port_classification.h"

namespace kuvari::printing::serial::testing_support {

class TempDir {
 public:
  TempDir() {
    do folder_.emplace("kuvari-serial");
    while (looks_like_printer(folder_->path().string(), ""));
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& root() const { return folder_->path(); }

 private:
  std::optional<kuvari::testing_support::TempDir> folder_;
};

}  // namespace kuvari::printing::serial::testing_support
