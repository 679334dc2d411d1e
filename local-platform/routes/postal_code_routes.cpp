// The two public postal-code services, answered offline from the shipped table in each service's own shape.
#include <fmt/format.h>

#include "local-platform/domain/postal_codes.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

namespace {

// Passes only eight characters that are all digits, because digits_of must leave the string
// unchanged. "01310-100" therefore fails here, unlike on the other service.
bool is_cep(const std::string& s) {
  return s.size() == 8 && http::digits_of(s) == s;
}

// The error body shared by both brasilapi failures: a fixed name, a top-level message, a type and
// the list of per-service errors.
Json brasilapi_error(const std::string& message, const std::string& type, Json errors) {
  return {{"name", "CepPromiseError"}, {"message", message}, {"type", type}, {"errors", std::move(errors)}};
}

// First service: /api/cep/v2/{cep}; the hyphen is optional.
void brasilapi(const httplib::Request& req, httplib::Response& res) {
  // Non-digits are removed before counting, so "01310-100" becomes "01310100" and passes. Four
  // digits produce "menos" in the detail and ten produce "mais".
  auto digits = http::digits_of(req.matches[1].str());
  if (digits.size() != 8) {
    Json detail = {
        {{"message", fmt::format("CEP informado possui {} do que 8 caracteres.", digits.size() > 8 ? "mais" : "menos")},
         {"service", "cep_validation"}}};
    http::reply(res, brasilapi_error("CEP deve conter exatamente 8 caracteres.", "validation_error", detail), 400);
    return;
  }
  // An unknown code answers 404 with two canned service errors in the errors list.
  auto found = domain::find_postal_code(digits);
  if (!found) {
    Json detail = {
        {{"name", "ServiceError"}, {"message", "CEP NAO ENCONTRADO"}, {"service", "correios"}},
        {{"name", "ServiceError"}, {"message", "CEP não encontrado na base do ViaCEP."}, {"service", "viacep"}}};
    http::reply(res, brasilapi_error("Todos os serviços de CEP retornaram erro.", "service_error", detail), 404);
    return;
  }
  // location is always a Point whose coordinates is an empty object.
  http::reply(res, {{"cep", found->cep},
                    {"state", found->state},
                    {"city", found->city},
                    {"neighborhood", found->neighborhood},
                    {"street", found->street},
                    {"service", "correios"},
                    {"location", {{"type", "Point"}, {"coordinates", Json::object()}}}});
}

// Second service: /ws/{cep}/json/ with exactly 8 digits; an unknown code is a 200 with "erro".
void viacep(const httplib::Request& req, httplib::Response& res) {
  auto cep = req.matches[1].str();
  if (!is_cep(cep)) {
    res.status = 400;
    res.set_content("<h2>Bad Request (400)</h2>", "text/html; charset=utf-8");
    return;
  }
  auto found = domain::find_postal_code(cep);
  if (!found) {
    http::reply(res, {{"erro", "true"}});
    return;
  }
  // The code is re-hyphenated after the fifth digit ("01310100" becomes "01310-100"). Fields not
  // read from the table are sent as empty strings.
  http::reply(res, {{"cep", cep.substr(0, 5) + "-" + cep.substr(5)},
                    {"logradouro", found->street},
                    {"complemento", ""},
                    {"unidade", ""},
                    {"bairro", found->neighborhood},
                    {"localidade", found->city},
                    {"uf", found->state},
                    {"estado", domain::state_name(found->state)},
                    {"regiao", domain::region_of(found->state)},
                    {"ibge", found->ibge},
                    {"gia", ""},
                    {"ddd", found->ddd},
                    {"siafi", ""}});
}

}  // namespace

// Each pattern captures a single path segment without slashes. The viacep route also accepts the
// path without its trailing slash.
void register_postal_code_routes(Context& p) {
  p.get(R"(/api/cep/v2/([^/]*))", brasilapi);
  p.get(R"(/ws/([^/]*)/json/?)", viacep);
}

}  // namespace kuvari::local_platform::routes
