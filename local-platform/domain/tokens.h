#pragma once
// Random identifiers, one-time codes and digests.
#include <string>
#include <string_view>

namespace kuvari::local_platform::domain {

std::string random_bytes(std::size_t n);
std::string new_uuid();                            // version-4 UUID, lower case
std::string random_token(std::size_t bytes = 32);  // base64url without padding
std::string numeric_code(int digits = 6);
std::string sha256_hex(std::string_view data);
std::string hmac_sha256(std::string_view key, std::string_view data);
bool constant_time_equal(std::string_view a, std::string_view b);

std::string base64url_encode(std::string_view data);
bool base64url_decode(std::string_view text, std::string& out);

}  // namespace kuvari::local_platform::domain
