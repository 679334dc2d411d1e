#pragma once
// The platform's data folder: private to its owner, and used by one platform at a time.
#include <filesystem>

#include "base/unique_fd.h"

namespace kuvari::local_platform {

// Creates the folder (and its parents) and makes it the owner's alone.
void make_private_dir(const std::filesystem::path& dir);

// Held for the platform's lifetime, refused to a second one.
class DataFolderLock {
 public:
  explicit DataFolderLock(const std::filesystem::path& data_dir);
  ~DataFolderLock();
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  UniqueFd fd_;
};

}  // namespace kuvari::local_platform
