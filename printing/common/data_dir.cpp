/*
 * Returns a settings file's path inside the per-user data directory, creating that directory
 * first.
 */
#include "printing/common/data_dir.h"

#include <system_error>

namespace kuvari::printing {

Result<std::filesystem::path> settings_file_path(std::string_view file_name) {
  auto dir = per_user_data_dir();
  // Either failure returns its message instead of a path.
  if (!dir) return fail("app data dir: " + dir.error());
  std::error_code ec;
  std::filesystem::create_directories(*dir, ec);
  if (ec) return fail(ec.message());
  return *dir / file_name;
}

}  // namespace kuvari::printing
