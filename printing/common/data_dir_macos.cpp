// macOS convention: ~/Library/Application Support / application identifier; logs in ~/Library/Logs.
#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "printing/common/app_identifier.h"
#include "printing/common/data_dir.h"

namespace kuvari::printing {

namespace {

// HOME wins when it is set and not empty; otherwise the password database entry for the real user
// id gives the folder.
Result<std::filesystem::path> home_dir() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || *home == '\0') {
    const passwd* pw = getpwuid(getuid());
    if (pw == nullptr || pw->pw_dir == nullptr) return fail("Path could not be resolved: home directory unknown");
    home = pw->pw_dir;
  }
  return std::filesystem::path(home);
}

}  // namespace

// With HOME=/Users/op this gives /Users/op/Library/Application Support/ followed by the
// identifier; the folder is not created here.
Result<std::filesystem::path> per_user_data_dir() {
  auto home = home_dir();
  if (!home) return fail(home.error());
  return *home / "Library" / "Application Support" / kAppIdentifier;
}

// Same home lookup, under Library/Logs instead; a failed lookup passes its reason on unchanged.
Result<std::filesystem::path> per_user_state_dir() {
  auto home = home_dir();
  if (!home) return fail(home.error());
  return *home / "Library" / "Logs" / kAppIdentifier;
}

}  // namespace kuvari::printing
