/*
 * Turns raw fuzz bytes into a RouteRequest. The first line splits at its first space into a method
 * from a fixed, case-sensitive list and a path. Placeholders in the path and body are replaced by
 * ids. An input is rejected when its path is not absolute, is longer than 2048 bytes, or holds a
 * space or control character.
 */
#include "fuzz/route_input.h"

#include <array>

namespace kuvari::fuzz {

namespace {

constexpr std::array<std::string_view, 6> kMethods = {"GET", "POST", "PUT", "DELETE", "PATCH", "OPTIONS"};
constexpr std::size_t kMaxPath = 2048;

bool known_method(std::string_view m) {
  for (auto k : kMethods)
    if (m == k) return true;
  return false;
}

// The request line cannot carry spaces or control characters; the client would send a broken request.
bool printable_path(std::string_view path) {
  if (path.empty() || path.front() != '/' || path.size() > kMaxPath) return false;
  for (unsigned char c : path)
    if (c <= 0x20 || c == 0x7f) return false;
  return true;
}

}  // namespace

// Each "{name}" whose name is in ids becomes its value. Unknown names are copied with their
// braces, and everything after a '{' with no later '}' is copied as is. With ids {"b":"42"},
// "/r/{b}/{x}" gives "/r/42/{x}".
std::string fill_placeholders(std::string_view text, const Placeholders& ids) {
  std::string out;
  std::size_t i = 0;
  while (i < text.size()) {
    auto open = text.find('{', i);
    auto close = open == std::string_view::npos ? open : text.find('}', open);
    if (close == std::string_view::npos) break;
    auto it = ids.find(std::string(text.substr(open + 1, close - open - 1)));
    out.append(text.substr(i, open - i));
    out.append(it == ids.end() ? text.substr(open, close - open + 1) : std::string_view(it->second));
    i = close + 1;
  }
  out.append(text.substr(i));
  return out;
}

std::optional<RouteRequest> read_route_input(std::string_view data, const Placeholders& ids) {
  // Without a newline, the whole input is the request line and the body stays empty.
  auto eol = data.find('\n');
  auto line = data.substr(0, eol);
  auto space = line.find(' ');
  if (space == std::string_view::npos || !known_method(line.substr(0, space))) return std::nullopt;
  // Placeholders are filled before the path check, so the check sees the path that will actually
  // be sent.
  RouteRequest r{std::string(line.substr(0, space)), fill_placeholders(line.substr(space + 1), ids), ""};
  if (!printable_path(r.path)) return std::nullopt;
  if (eol != std::string_view::npos) r.body = fill_placeholders(data.substr(eol + 1), ids);
  return r;
}

}  // namespace kuvari::fuzz
