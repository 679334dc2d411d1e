#pragma once
// Line handling shared by the parsers of CUPS tool output.
#include <string>
#include <string_view>
#include <vector>

namespace kuvari::printing::cups {

// Splits on line feeds, dropping one carriage return before each.
std::vector<std::string_view> split_lines(std::string_view text);

// Every occurrence of `from` replaced by `to`.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

}  // namespace kuvari::printing::cups
