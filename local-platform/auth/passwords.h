#pragma once
// Argon2id password hashes (libsodium's encoded form).
#include <string>

namespace kuvari::local_platform::auth {

enum class HashCost { interactive, minimal };  // minimal: tests only

std::string hash_password(const std::string& password, HashCost cost);
bool verify_password(const std::string& encoded, const std::string& password);

}  // namespace kuvari::local_platform::auth
