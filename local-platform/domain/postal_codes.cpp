/*
 * Looks up Brazilian postal codes in a semicolon-separated table compiled into the program, and
 * maps two-letter state codes to a state name and region. find_postal_code passes the built-in
 * table to find_postal_code_in, which scans it line by line and returns the first row whose code
 * matches. The state map is a lazily built static table. Unknown states give empty strings instead
 * of failing.
 */
#include "local-platform/domain/postal_codes.h"

#include <map>
#include <vector>

namespace kuvari::local_platform::domain {

extern const char* const kPostalCodesCsv;  // generated from data/postal-codes.csv

namespace {

// Splits on every separator and keeps empty fields, so "a;;b" gives three fields and "" gives one
// empty field; find_postal_code_in relies on this to count columns exactly.
std::vector<std::string> split(std::string_view line, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    auto end = line.find(sep, start);
    out.emplace_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return out;
    start = end + 1;
  }
}

struct State {
  const char* name;
  const char* region;
};

// Built once on first call (function-local static) and shared by state_name and region_of; lookups
// are exact and case-sensitive, so "sp" finds nothing.
const std::map<std::string, State>& states() {
  static const std::map<std::string, State> k = {
      {"AC", {"Acre", "Norte"}},
      {"AL", {"Alagoas", "Nordeste"}},
      {"AM", {"Amazonas", "Norte"}},
      {"AP", {"Amapá", "Norte"}},
      {"BA", {"Bahia", "Nordeste"}},
      {"CE", {"Ceará", "Nordeste"}},
      {"DF", {"Distrito Federal", "Centro-Oeste"}},
      {"ES", {"Espírito Santo", "Sudeste"}},
      {"GO", {"Goiás", "Centro-Oeste"}},
      {"MA", {"Maranhão", "Nordeste"}},
      {"MG", {"Minas Gerais", "Sudeste"}},
      {"MS", {"Mato Grosso do Sul", "Centro-Oeste"}},
      {"MT", {"Mato Grosso", "Centro-Oeste"}},
      {"PA", {"Pará", "Norte"}},
      {"PB", {"Paraíba", "Nordeste"}},
      {"PE", {"Pernambuco", "Nordeste"}},
      {"PI", {"Piauí", "Nordeste"}},
      {"PR", {"Paraná", "Sul"}},
      {"RJ", {"Rio de Janeiro", "Sudeste"}},
      {"RN", {"Rio Grande do Norte", "Nordeste"}},
      {"RO", {"Rondônia", "Norte"}},
      {"RR", {"Roraima", "Norte"}},
      {"RS", {"Rio Grande do Sul", "Sul"}},
      {"SC", {"Santa Catarina", "Sul"}},
      {"SE", {"Sergipe", "Nordeste"}},
      {"SP", {"São Paulo", "Sudeste"}},
      {"TO", {"Tocantins", "Norte"}},
  };
  return k;
}

}  // namespace

// Linear scan, first match wins. The first line is skipped as the header, CRLF endings are
// tolerated, and a row counts only with exactly seven fields. The key is compared byte for byte
// with `digits`, so callers must pass bare digits: "01310-100" never matches a row keyed
// "01310100".
std::optional<PostalAddress> find_postal_code_in(std::string_view csv, const std::string& digits) {
  bool header = true;
  std::size_t start = 0;
  while (start < csv.size()) {
    auto end = csv.find('\n', start);
    auto line = csv.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    start = end == std::string_view::npos ? csv.size() : end + 1;
    // Strips the carriage return left by CRLF line endings so the last field (ddd) compares
    // cleanly.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (header || line.empty()) {
      header = false;
      continue;
    }
    auto f = split(line, ';');
    if (f.size() != 7 || f[0] != digits) continue;
    return PostalAddress{f[0], f[1], f[2], f[3], f[4], f[5], f[6]};
  }
  return std::nullopt;
}

std::optional<PostalAddress> find_postal_code(const std::string& digits) {
  return find_postal_code_in(kPostalCodesCsv, digits);
}

std::string state_name(const std::string& uf) {
  auto it = states().find(uf);
  return it == states().end() ? std::string() : it->second.name;
}

std::string region_of(const std::string& uf) {
  auto it = states().find(uf);
  return it == states().end() ? std::string() : it->second.region;
}

}  // namespace kuvari::local_platform::domain
