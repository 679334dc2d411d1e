#pragma once
// The per-user data directory that holds every native settings file.
#include <filesystem>

#include "base/result.h"

namespace kuvari::printing {

// The folder for this user and application identifier; not created.
// The error is the description of why it could not be determined.
Result<std::filesystem::path> per_user_data_dir();

// The folder for this user's application state (the log); not created. Linux:
// $XDG_STATE_HOME (or ~/.local/state) / identifier; macOS: ~/Library/Logs / identifier.
Result<std::filesystem::path> per_user_state_dir();

// Creates the folder with missing parents (0777 before umask) and returns the
// path of `file_name` inside it. Errors: "app data dir: ..." when the folder
// cannot be determined, the operating system's text when it cannot be created.
Result<std::filesystem::path> settings_file_path(std::string_view file_name);

}  // namespace kuvari::printing
