// XDG convention: $XDG_DATA_HOME (or ~/.local/share) / application identifier.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "printing/common/app_identifier.h"
#include "printing/common/data_dir.h"

namespace kuvari::common {
namespace {

Result<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0') {
    return std::filesystem::path(pw->pw_dir);
  }
  return fail("Path could not be resolved: home directory unknown");
}

}  // namespace

Result<std::filesystem::path> per_user_data_dir() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / kAppIdentifier;
  }
  auto home = home_dir();
  if (!home) return fail(home.error());
  return *home / ".local" / "share" / kAppIdentifier;
}

}  // namespace kuvari::common
