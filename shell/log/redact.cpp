#include "shell/log/redact.h"

#include <regex>
#include <string>
#include <vector>

namespace kuvari::shell::log {
namespace {

struct Rule {
  std::regex pattern;
  std::string replacement;
};

constexpr std::string_view kSecretKeys =
    "(?:access_|refresh_|id_)?token|api_?key|authorization|password|passwd|senha|secret";
constexpr std::string_view kPersonalKeys =
    "phone|telefone|celular|whatsapp|address|endere(?:c|ç)o|street|logradouro|complement|complemento|"
    "neighbou?rhood|bairro|cep|zip|postal";

// key: "value", key='value' and key=value (JSON, query strings, headers, prose). The key may go on
// (customer_phone, phoneNumber) and be quoted; the value is replaced, its quotes stay.
void add_keyed(std::vector<Rule>& rules, std::string_view keys, std::string_view unquoted_value) {
  const auto flags = std::regex_constants::ECMAScript | std::regex_constants::icase;
  const std::string head = "(^|[^A-Za-z])(" + std::string(keys) + R"()([A-Za-z_]*["']?\s*[:=]\s*))";
  rules.push_back({std::regex(head + R"re(("))re" + R"re((?:[^"\\]|\\.)*")re", flags), "$1$2$3$4[oculto]\""});
  rules.push_back({std::regex(head + "(')[^']*'", flags), "$1$2$3$4[oculto]'"});
  rules.push_back({std::regex(head + std::string(unquoted_value), flags), "$1$2$3[oculto]"});
}

// Order matters: keyed values first (a "phone" key hides any form of number), then the free forms.
std::vector<Rule> make_rules() {
  using std::regex_constants::ECMAScript;
  using std::regex_constants::icase;
  std::vector<Rule> rules;
  // A scheme word before a secret goes with it (Authorization: Bearer …).
  add_keyed(rules, kSecretKeys, R"((?:(?:bearer|basic)\s+)?[^\s,;&"'}\]]+)");
  add_keyed(rules, kPersonalKeys, R"([^,;&"'}\]\n]+)");
  rules.push_back({std::regex(R"(bearer\s+[A-Za-z0-9._~+/=-]+)", ECMAScript | icase), "Bearer [oculto]"});
  // Signed tokens (base64url parts, the first a JSON header) and the hosted service's keys.
  rules.push_back({std::regex(R"(eyJ[A-Za-z0-9_-]+\.[A-Za-z0-9_-]+(\.[A-Za-z0-9_-]*)?)", ECMAScript), "[oculto]"});
  rules.push_back({std::regex(R"(sb_(publishable|secret)_[A-Za-z0-9_-]+)", ECMAScript), "[oculto]"});
  // Each rule starts at the edge of a word (a prefix group, for want of lookbehind): started inside
  // every run of letters a rule would cost the square of the line's length.
  rules.push_back({std::regex(R"((^|[^A-Za-z0-9._%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+)", ECMAScript),
                   "$1[e-mail]"});
  // A street name runs to the next comma or the end; a house number after the comma goes too.
  rules.push_back(
      {std::regex(
           R"re((^|[^A-Za-z])(rua|avenida|av\.|travessa|alameda|pra(?:c|ç)a|estrada|rodovia)\s[^,;|\n]+(,\s*(n(?:º|°|o|\.)?\s*)?\d+[A-Za-z]?)?)re",
           ECMAScript | icase),
       "$1[endereço]"});
  rules.push_back({std::regex(R"((^|[^\w-])\d{5}-\d{3}(?![\w-]))", ECMAScript), "$1[cep]"});
  // Brazilian numbers with or without country and area codes, separators optional; not inside a
  // longer run of digits or letters, nor hyphenated to one (identifiers).
  rules.push_back(
      {std::regex(R"((^|[^\w-])(\+?55[\s.-]?)?(\(?\d{2}\)?[\s.-]?)?9?\d{4}[\s.-]?\d{4}(?![\w-]))", ECMAScript),
       "$1[telefone]"});
  return rules;
}

const std::vector<Rule>& rules() {
  static const std::vector<Rule> table = make_rules();
  return table;
}

}  // namespace

std::string redact(std::string_view text) {
  std::string out(text);
  for (const auto& rule : rules()) out = std::regex_replace(out, rule.pattern, rule.replacement);
  return out;
}

}  // namespace kuvari::shell::log
