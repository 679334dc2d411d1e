#pragma once
// Store link rules: shape, reserved names, and a slug made from a name.
#include <string>

namespace kuvari::local_platform::domain {

bool is_valid_slug(const std::string& slug);  // 3 to 80 of [a-z0-9] groups joined by single hyphens
bool is_reserved_slug(const std::string& slug);
std::string slug_from_name(const std::string& name);  // may be empty

}  // namespace kuvari::local_platform::domain
