#pragma once
// Whole-file reads and replacements. Every descriptor is opened close-on-exec,
// so the tools the app starts never inherit one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace kuvari::common {

// Whole file as text; nullopt when it cannot be opened or read, or holds more
// than `max_bytes`.
std::optional<std::string> read_text_file(const std::filesystem::path& path,
                                          std::size_t max_bytes = static_cast<std::size_t>(-1));

// Replaces the file with `text` so that a reader sees the old content or the
// new, never a mix: a new file in the same folder is written, synced and
// renamed over the old one. On failure the old file is untouched and nothing
// is left behind. Error: the operating system's text.
Result<void> replace_file(const std::filesystem::path& path, std::string_view text);

// Adds `bytes` at the end of the file, creating it when missing. Error: the
// operating system's text.
Result<void> append_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kuvari::common
