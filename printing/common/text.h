#pragma once
// Text helpers for keyword matching and tool output.
#include <string>
#include <string_view>

namespace kuvari::printing {

// Decodes bytes as UTF-8, replacing every invalid sequence with U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Full Unicode lower-casing (locale independent).
std::string to_lower(std::string_view utf8);

// Whether `lowered` (already lower-cased by the caller) contains any of
// `keywords`; nothing is lower-cased here.
bool contains_any(std::string_view lowered, std::initializer_list<std::string_view> keywords);

std::string trim(std::string_view text);

}  // namespace kuvari::printing
