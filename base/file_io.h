#pragma once
// Replacing a whole file so that a reader sees the old content or the new, never a mix: a new file in the same
// folder is written, synced and renamed over the old one. On failure the old file is untouched and nothing is left
// behind. Every descriptor is opened close-on-exec.
#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace kuvari {

// 0 on success, else the errno of the step that failed (ENOSPC and EDQUOT tell a full disk).
int replace_file_errno(const std::filesystem::path& path, std::string_view text, mode_t mode = 0666);

// The same, failing with the operating system's text. mode is given before the umask.
Result<void> replace_file(const std::filesystem::path& path, std::string_view text, mode_t mode = 0666);

// Writes all of text, retrying interrupted and partial writes; 0 or the errno.
int write_all(int fd, std::string_view text);

}  // namespace kuvari
