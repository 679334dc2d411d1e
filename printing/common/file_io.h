#pragma once
// Whole-file reads and replacements. Every descriptor is opened close-on-exec,
// so the tools the app starts never inherit one.
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/file_io.h"
#include "base/result.h"

namespace kuvari::printing {

// Whole file as text; nullopt when it cannot be opened or read, or holds more
// than `max_bytes`.
std::optional<std::string> read_text_file(const std::filesystem::path& path,
                                          std::size_t max_bytes = static_cast<std::size_t>(-1));

// Replaces the file atomically (base/file_io.h). Error: the operating system's text.
using kuvari::replace_file;

// Adds `bytes` at the end of the file, creating it when missing. Error: the
// operating system's text.
Result<void> append_file(const std::filesystem::path& path, std::string_view bytes);

}  // namespace kuvari::printing
