#pragma once
// A refusal of the sign-in service, answered in the hosted service's error shape.
#include <stdexcept>
#include <string>

namespace kuvari::local_platform::auth {

inline constexpr const char* kInvalidCredentials = "Invalid login credentials";

struct AuthError : std::runtime_error {
  int status;
  std::string code;
  int retry_after = 0;  // seconds, sent as Retry-After when set
  AuthError(int s, std::string c, const std::string& msg, int retry = 0)
      : std::runtime_error(msg), status(s), code(std::move(c)), retry_after(retry) {}
};

}  // namespace kuvari::local_platform::auth
