#pragma once
// A fuzz input read as one HTTP request: "METHOD /path\n" then the body. Placeholders in braces ({b},
// {b-order}, …) stand for ids made when the platform starts, so saved inputs and the dictionary stay valid.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kuvari::fuzz {

struct RouteRequest {
  std::string method, path, body;
};

using Placeholders = std::map<std::string, std::string>;

// Nothing when the first line is not a known method and an absolute path of printable characters.
std::optional<RouteRequest> read_route_input(std::string_view data, const Placeholders& ids);
std::string fill_placeholders(std::string_view text, const Placeholders& ids);

}  // namespace kuvari::fuzz
