#pragma once
// Small JSON settings files: pretty-printed with two-space indentation, no
// trailing newline, replaced whole (a failed write keeps the old record). A
// file that is missing, unreadable or not a valid record reads as "no setting".
#include <filesystem>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "printing/common/data_dir.h"
#include "printing/common/file_io.h"
#include "printing/common/records.h"

namespace kuvari::printing {

std::string pretty_json(const Json& value);

// Far above any record: a bigger file is not read at all.
inline constexpr std::size_t kMaxSettingsFileBytes = 64 * 1024;

// The file's strict JSON document; nullopt when it cannot be read or parsed,
// or is bigger than kMaxSettingsFileBytes.
std::optional<Json> read_settings_json(const std::filesystem::path& path);

// Reads and strictly decodes a record; any failure gives nullopt.
template <class Record>
std::optional<Record> read_settings(const std::filesystem::path& path, Result<Record> (*decode)(const Json&)) {
  auto json = read_settings_json(path);
  if (!json) return std::nullopt;
  auto record = decode(*json);
  if (!record || !check_lengths(*record)) return std::nullopt;
  return std::move(*record);
}

// Replaces the file with the pretty JSON. Error: the operating system's text.
Result<void> write_settings(const std::filesystem::path& path, const Json& value);

// Removes the file; a missing file is fine. Error: the operating system's text.
Result<void> remove_settings(const std::filesystem::path& path);

// One record kept in a named file of the per-user data folder.
template <class Record>
class SettingsRecordFile {
 public:
  using Decoder = Result<Record> (*)(const Json&);

  constexpr SettingsRecordFile(std::string_view name, Decoder decode) : name_(name), decode_(decode) {}

  // Creates the data folder. Errors: "app data dir: ..." or the OS text.
  Result<std::filesystem::path> path() const { return settings_file_path(name_); }

  // No folder, no file, or a file that is not a valid record: nullopt.
  std::optional<Record> load() const {
    auto file = path();
    if (!file) return std::nullopt;
    return read_settings<Record>(*file, decode_);
  }

  // Writes the record; nullopt removes the file. A file that cannot be
  // removed fails the call: it would come back on the next read.
  Result<void> save(const std::optional<Record>& record) const {
    auto file = path();
    if (!file) return fail(file.error());
    if (!record) return remove_settings(*file);
    return write_settings(*file, to_json(*record));
  }

 private:
  std::string_view name_;
  Decoder decode_;
};

}  // namespace kuvari::printing
