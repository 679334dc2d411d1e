/*
 * Decides whether a store link is well formed or reserved, and derives a candidate link from a
 * display name. slug_from_name lowercases ASCII, folds a fixed set of accented UTF-8 letters to
 * plain ones, and turns separators into single hyphens. Its result is not checked here: it may be
 * shorter than 3 characters or empty, so callers still need is_valid_slug and is_reserved_slug.
 */
#include "local-platform/domain/slug.h"

#include <array>
#include <regex>
#include <string_view>
#include <utility>

namespace kuvari::local_platform::domain {

bool is_valid_slug(const std::string& slug) {
  static const std::regex re("^[a-z0-9]+(?:-[a-z0-9]+)*$");
  return slug.size() >= 3 && slug.size() <= 80 && std::regex_match(slug, re);
}

// Exact, case-sensitive comparison against the list, so callers should pass an already lowercased
// slug.
bool is_reserved_slug(const std::string& slug) {
  static constexpr std::array<std::string_view, 24> kReserved = {
      "admin",    "api",    "app",       "apps",   "auth",    "login",  "logout",   "register",
      "cadastro", "conta",  "dashboard", "painel", "pedidos", "kuvari", "suporte",  "ajuda",
      "help",     "static", "assets",    "media",  "storage", "www",    "download", "v1"};
  for (auto r : kReserved)
    if (slug == r) return true;
  return false;
}

std::string slug_from_name(const std::string& name) {
  static const std::array<std::pair<std::string_view, char>, 26> kFold = {{
      {"á", 'a'}, {"à", 'a'}, {"â", 'a'}, {"ã", 'a'}, {"ä", 'a'}, {"é", 'e'}, {"è", 'e'}, {"ê", 'e'}, {"ë", 'e'},
      {"í", 'i'}, {"ì", 'i'}, {"î", 'i'}, {"ï", 'i'}, {"ó", 'o'}, {"ò", 'o'}, {"ô", 'o'}, {"õ", 'o'}, {"ö", 'o'},
      {"ú", 'u'}, {"ù", 'u'}, {"û", 'u'}, {"ü", 'u'}, {"ç", 'c'}, {"ñ", 'n'}, {"Ç", 'c'}, {"Ã", 'a'},
  }};
  std::string out;
  std::string_view s = name;
  // Example: "Café & Bar" gives c,a,f; then "é" folds to e; the space adds '-'; "&" is dropped;
  // the second space is skipped because the output already ends in '-'; so the result is
  // "cafe-bar".
  for (std::size_t i = 0; i < s.size();) {
    char kept = 0;
    std::size_t step = 1;
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      char l = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      if ((l >= 'a' && l <= 'z') || (l >= '0' && l <= '9'))
        kept = l;
      else if (l == ' ' || l == '-' || l == '_' || l == '.')
        kept = '-';
    } else {
      // The length of a non-ASCII character is taken from its UTF-8 lead byte (4, 3 or 2 bytes).
      // Characters not in kFold are skipped whole, so unsupported letters vanish instead of
      // leaving stray bytes.
      step = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      for (auto [from, to] : kFold)
        if (s.substr(i, from.size()) == from) kept = to;
    }
    i += step;
    if (kept == '-') {
      // Hyphens are never leading or doubled; a separator is kept only after some kept character.
      if (!out.empty() && out.back() != '-') out += '-';
    } else if (kept) {
      out += kept;
    }
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  // Trailing hyphens are trimmed again after truncation, because cutting at 80 characters can end
  // on a hyphen.
  if (out.size() > 80) out.resize(80);
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

}  // namespace kuvari::local_platform::domain
