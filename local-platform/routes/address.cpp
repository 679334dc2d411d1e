/*
 * Checks a JSON address and rebuilds it in one normalised shape. cep is reduced to its digits and
 * reformatted, state is upper-cased, an empty complement becomes null, a missing country defaults
 * to BR, and numeric coordinates are copied through. A missing or malformed part throws
 * bad_request with a message meant for the user.
 */
#include "local-platform/routes/address.h"

#include <algorithm>

#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"

namespace kuvari::local_platform::routes {

using namespace http;

Json read_address(const Json& o) {
  if (!o.is_object()) throw bad_request("Endereço inválido.");
  // Punctuation is dropped before the digits are counted. Both "01310-100" and "01310100" give 8
  // digits and come out as "01310-100".
  auto cep = digits_of(opt_string(o, "cep", "CEP", 12).value_or(""));
  if (cep.size() != 8) throw bad_request("Informe um CEP válido.");
  auto state = req_string(o, "state", "UF", 2);
  std::transform(state.begin(), state.end(), state.begin(), [](unsigned char c) { return std::toupper(c); });
  // After upper-casing, only exactly two ASCII letters pass.
  if (state.size() != 2 || !std::all_of(state.begin(), state.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
    throw bad_request("Informe a UF.");
  auto complement = opt_string(o, "complement", "complemento", 120);
  auto country = opt_string(o, "country", "país", 2).value_or("");
  Json out = {{"cep", cep.substr(0, 5) + "-" + cep.substr(5)},
              {"street", req_string(o, "street", "endereço", 160)},
              {"number", req_string(o, "number", "número", 20)},
              {"complement", complement && !complement->empty() ? Json(*complement) : Json(nullptr)},
              {"neighborhood", req_string(o, "neighborhood", "bairro", 120)},
              {"city", req_string(o, "city", "cidade", 120)},
              {"state", state},
              {"country", country.empty() ? "BR" : country}};
  // Coordinates are kept only when they are JSON numbers; strings or other types are dropped
  // without an error.
  for (const char* k : {"latitude", "longitude"})
    if (o.contains(k) && o[k].is_number()) out[k] = o[k];
  return out;
}

}  // namespace kuvari::local_platform::routes
