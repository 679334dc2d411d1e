// Restaurants of the signed-in owner, creating restaurants, finishing a registration and the slug check.
#include <fmt/format.h>

#include "local-platform/auth/accounts.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/address.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

void register_restaurant_routes(Context& p) {
  auto& restaurants = p.stores().restaurants;
  p.get("/v1/admin/me/restaurants", [&p, &restaurants](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.require_caller(req);
    auto owner = restaurants.owner_id_of(caller.user_id);
    // A caller with no owner record gets an empty list, not an error.
    http::reply(res, owner ? restaurants.summaries(*owner) : Json::array());
  });

  // No slug is sent to create, so one is generated from the name. The response reads that slug
  // back from the stored profile.
  p.post("/v1/admin/restaurants", [&p, &restaurants](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.require_caller(req);
    auto body = parse_object(req.body);
    auto owner = restaurants.owner_id_of(caller.user_id);
    auto requested = opt_string(body, "owner_id", "dono", 64).value_or("");
    // The missing-owner check comes first, so such a caller gets this 403 even when sending an
    // owner_id. A given owner_id must equal the caller's own.
    if (!owner) throw ApiError(403, "Conclua o cadastro do restaurante antes de criar outras lojas.");
    if (!requested.empty() && requested != *owner) throw ApiError(403, kForbiddenRestaurant);
    store::NewRestaurant r;
    r.owner_id = *owner;
    r.trade_name = req_string(body, "trade_name", "nome da loja", 120);
    // The email is normalized before validation. An empty email is allowed and stored empty.
    r.email = auth::normalize_email(opt_string(body, "email", "e-mail", 254).value_or(""));
    if (!r.email.empty() && !auth::is_valid_email(r.email)) throw bad_request("Informe um e-mail válido.");
    r.phone = opt_string(body, "phone", "telefone", 30).value_or("");
    r.legal_name = opt_string(body, "legal_name", "razão social", 160).value_or("");
    r.cnpj = opt_string(body, "cnpj", "CNPJ", 20).value_or("");
    auto id = restaurants.create(r);
    Json out = {{"id", id}, {"owner_id", *owner}, {"trade_name", r.trade_name}, {"email", r.email}};
    out["slug"] = p.stores().profiles.get(id)["slug"];
    http::reply(res, out, 201);
  });

  p.post("/v1/admin/register/complete", [&p, &restaurants](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.require_caller(req);
    auto body = parse_object(req.body);
    auto user = p.accounts().get_user(caller);
    // Registration cannot finish until the account email is confirmed. A given auth_user_id must
    // match the caller.
    if (user["email_confirmed_at"].is_null())
      throw ApiError(403, "Confirme seu e-mail antes de cadastrar o endereço da loja.");
    auto auth_user_id = opt_string(body, "auth_user_id", "usuário", 64).value_or("");
    if (!auth_user_id.empty() && auth_user_id != caller.user_id)
      throw ApiError(403, "O cadastro só pode ser finalizado pelo próprio usuário.");
    auto trade_name = req_string(body, "trade_name", "nome da loja", 120);
    auto slug = req_string(body, "slug", "link da loja", 80);
    auto document = digits_of(opt_string(body, "document", "CNPJ/CPF", 20).value_or(""));
    // Only digits count, so "123.456.789-09" has 11. Eleven digits are taken as a CPF and fourteen
    // as a CNPJ, and only a CNPJ is stored in the cnpj field.
    if (document.size() != 11 && document.size() != 14) throw bad_request("Informe um CPF ou CNPJ válido.");
    auto whatsapp = digits_of(opt_string(body, "whatsapp", "WhatsApp", 20).value_or(""));
    if (whatsapp.size() < 10 || whatsapp.size() > 13) throw bad_request("Informe um WhatsApp válido.");
    auto address = read_address(body.value("address", Json::object()));
    store::NewRestaurant r;
    r.trade_name = trade_name;
    r.email = caller.email;
    r.phone = whatsapp;
    r.cnpj = document.size() == 14 ? document : "";
    r.slug = slug;
    r.address = address;
    auto done = restaurants.complete_registration({caller.user_id, caller.email, trade_name, document, whatsapp}, r);
    // 201 when this call created the restaurant and 200 when complete_registration reports it did
    // not.
    http::reply(res, {{"restaurant_id", done.restaurant_id}, {"owner_id", done.owner_id}}, done.created ? 201 : 200);
  });

  p.get("/v1/discover/slugs/available", [&restaurants](const httplib::Request& req, httplib::Response& res) {
    // Missing query parameters arrive as empty strings.
    http::reply(res, restaurants.slug_availability(req.get_param_value("slug"), req.get_param_value("restaurant_id")));
  });
}

}  // namespace kuvari::local_platform::routes
