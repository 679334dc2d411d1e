/*
 * Decides whether a browser origin may call the server and lists the app's built-in origins.
 * Matching is exact string comparison, and an empty origin is never allowed.
 */
#include "local-platform/http/cors.h"

#include <algorithm>

namespace kuvari::local_platform::http {

bool CorsPolicy::allows(const std::string& origin) const {
  return !origin.empty() && std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

std::vector<std::string> default_origins() {
  return {"kuvari://app", "http://127.0.0.1:5173", "http://localhost:5173"};
}

}  // namespace kuvari::local_platform::http
