#pragma once
// Small JSON settings files: pretty-printed with two-space indentation, no
// trailing newline, written by plain overwrite. A file that is missing,
// unreadable or not a valid record reads as "no setting".
#include <filesystem>
#include <functional>
#include <optional>

#include "printing/common/data_dir.h"
#include "base/result.h"

namespace kuvari::common {

std::string pretty_json(const Json& value);

// Whole file as text; nullopt when it cannot be read.
std::optional<std::string> read_text_file(const std::filesystem::path& path);

// Reads and strictly decodes a record; any failure gives nullopt.
template <class Record>
std::optional<Record> read_settings(const std::filesystem::path& path,
                                    const std::function<Result<Record>(const Json&)>& decode);

// Overwrites the file with the pretty JSON. Error: the operating system's text.
Result<void> write_settings(const std::filesystem::path& path, const Json& value);

// Removes the file; a missing file is fine. Error: the operating system's text.
Result<void> remove_settings(const std::filesystem::path& path);

// A record kept in one file of the per-user data folder (the preferred device
// of a transport). Loading gives nullopt when the folder or a valid file is
// missing; saving nullopt removes the file (a failed removal is ignored).
template <class Record>
std::optional<Record> load_data_file(std::string_view file_name,
                                     const std::function<Result<Record>(const Json&)>& decode);
Result<void> save_data_file(std::string_view file_name, const std::optional<Json>& value);

// Implementation detail of read_settings.
std::optional<Json> read_settings_json(const std::filesystem::path& path);

template <class Record>
std::optional<Record> read_settings(const std::filesystem::path& path,
                                    const std::function<Result<Record>(const Json&)>& decode) {
  auto json = read_settings_json(path);
  if (!json) return std::nullopt;
  auto record = decode(*json);
  if (!record) return std::nullopt;
  return std::move(*record);
}

template <class Record>
std::optional<Record> load_data_file(std::string_view file_name,
                                     const std::function<Result<Record>(const Json&)>& decode) {
  auto path = settings_file_path(file_name);
  if (!path) return std::nullopt;
  return read_settings<Record>(*path, decode);
}

}  // namespace kuvari::common
