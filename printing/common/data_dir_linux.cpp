// XDG convention: $XDG_DATA_HOME (or ~/.local/share) / application identifier, and
// $XDG_STATE_HOME (or ~/.local/state) for state.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "printing/common/app_identifier.h"
#include "printing/common/data_dir.h"

namespace kuvari::printing {
namespace {

Result<std::filesystem::path> home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return std::filesystem::path(home);
  if (const passwd* pw = getpwuid(getuid()); pw != nullptr && pw->pw_dir != nullptr && *pw->pw_dir != '\0') {
    return std::filesystem::path(pw->pw_dir);
  }
  return fail("Path could not be resolved: home directory unknown");
}

// A relative value is ignored, as the XDG rules say.
Result<std::filesystem::path> xdg_dir(const char* variable, const char* fallback) {
  if (const char* xdg = std::getenv(variable); xdg != nullptr && xdg[0] == '/') {
    return std::filesystem::path(xdg) / kAppIdentifier;
  }
  auto home = home_dir();
  if (!home) return fail(home.error());
  return *home / ".local" / fallback / kAppIdentifier;
}

}  // namespace

Result<std::filesystem::path> per_user_data_dir() {
  return xdg_dir("XDG_DATA_HOME", "share");
}

Result<std::filesystem::path> per_user_state_dir() {
  return xdg_dir("XDG_STATE_HOME", "state");
}

}  // namespace kuvari::printing
