/*
 * Reads and writes JSON settings files: reading caps the file size, parses strictly and turns any
 * failure into nullopt; writing pretty-prints the value and hands the text to replace_file.
 */
#include "printing/common/settings_file.h"

#include <system_error>

#include "printing/common/json_decode.h"

namespace kuvari::printing {

std::string pretty_json(const Json& value) {
  return value.dump(2);
}

std::optional<Json> read_settings_json(const std::filesystem::path& path) {
  auto text = read_text_file(path, kMaxSettingsFileBytes);
  if (!text) return std::nullopt;
  auto json = parse_strict(*text);
  if (!json) return std::nullopt;
  return std::move(*json);
}

Result<void> write_settings(const std::filesystem::path& path, const Json& value) {
  return replace_file(path, pretty_json(value));
}

Result<void> remove_settings(const std::filesystem::path& path) {
  std::error_code ec;
  // std::filesystem::remove reports a missing file by returning false, not through ec, so removing
  // an absent file succeeds.
  std::filesystem::remove(path, ec);
  if (ec) return fail(ec.message());
  return {};
}

}  // namespace kuvari::printing
