// macOS convention: ~/Library/Application Support / application identifier.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "printing/common/app_identifier.h"
#include "printing/common/data_dir.h"

namespace kuvari::common {

Result<std::filesystem::path> per_user_data_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = getpwuid(getuid());
    if (pw == nullptr || pw->pw_dir == nullptr) return fail("Path could not be resolved: home directory unknown");
    home = pw->pw_dir;
  }
  return std::filesystem::path(home) / "Library" / "Application Support" / kAppIdentifier;
}

}  // namespace kuvari::common
