/*
 * Computes entity tags from answer bodies and checks If-None-Match headers against them, so
 * unchanged answers can be served as 304.
 */
#include "local-platform/http/entity_tag.h"

#include <cstdint>
#include <cstdio>

namespace kuvari::local_platform::http {
namespace {

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string entity_tag(std::string_view body) {
  std::uint64_t hash = 1469598103934665603ULL;  // FNV-1a: cheap next to building the answer
  // 64-bit FNV-1a with its standard offset basis and prime.
  for (const unsigned char byte : body) hash = (hash ^ byte) * 1099511628211ULL;
  char text[24];
  // The tag is a quote, 'k', 16 hex digits and a quote: 19 characters plus the terminator fits in
  // 24.
  std::snprintf(text, sizeof text, "\"k%016llx\"", static_cast<unsigned long long>(hash));
  return text;
}

// "*" matches any tag. Otherwise each comma-separated item is trimmed and a "W/" prefix is
// dropped, so weak tags match the strong one too. The quoted tag must then match exactly.
bool none_match_names(std::string_view if_none_match, std::string_view tag) {
  if (trimmed(if_none_match) == "*") return true;
  while (!if_none_match.empty()) {
    const auto comma = if_none_match.find(',');
    auto candidate = trimmed(if_none_match.substr(0, comma));
    if (candidate.starts_with("W/")) candidate.remove_prefix(2);
    if (candidate == tag) return true;
    if (comma == std::string_view::npos) break;
    if_none_match.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace kuvari::local_platform::http
