#pragma once
// HS256 access tokens.
#include <cstdint>
#include <string>

#include "base/result.h"

namespace kuvari::local_platform::auth {

std::string sign_jwt(const Json& claims, const std::string& secret);
// Checks the signature, the algorithm and the expiry against now (seconds).
Result<Json> verify_jwt(const std::string& token, const std::string& secret, std::int64_t now_seconds);

}  // namespace kuvari::local_platform::auth
