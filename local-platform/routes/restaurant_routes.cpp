// Restaurants of the signed-in owner, creating restaurants, finishing a registration and the slug check.
#include <fmt/format.h>

#include "local-platform/auth/auth_service.h"
#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/slug.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/address.h"
#include "local-platform/routes/restaurant_store.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

Json summaries_of(store::Db& db, const std::string& owner_id) {
  std::lock_guard lock(db.mutex());
  auto s = db.prepare(
      "SELECT id, owner_id, trade_name, email, slug FROM restaurants WHERE owner_id = ? ORDER BY created_at, id");
  s.bind_all(owner_id);
  Json out = Json::array();
  while (s.step())
    out.push_back({{"id", s.text(0)},
                   {"owner_id", s.text(1)},
                   {"trade_name", s.text(2)},
                   {"email", s.text(3)},
                   {"slug", s.is_null(4) ? Json(nullptr) : Json(s.text(4))}});
  return out;
}

std::string ensure_owner(Platform& p, const Caller& caller, const std::string& name, const std::string& document,
                         const std::string& whatsapp) {
  if (auto id = p.owner_id_of(caller)) return *id;
  auto& db = p.db();
  std::lock_guard lock(db.mutex());
  auto id = auth::new_uuid();
  db.run(
      "INSERT INTO owners (id, auth_user_id, name, email, document, whatsapp, created_at) VALUES (?, ?, ?, ?, ?, ?, ?)",
      id, caller.user_id, name, caller.email, document, whatsapp, domain::iso_utc(p.now()));
  return id;
}

// Slug availability, with the reason the panel interprets.
Json slug_check(store::Db& db, const std::string& raw, const std::string& restaurant_id) {
  auto slug = trim(raw);
  if (!domain::is_valid_slug(slug))
    return {
        {"available", false}, {"reason", "invalid"}, {"message", "Use de 3 a 80 letras minúsculas, números e hífens."}};
  if (domain::is_reserved_slug(slug))
    return {{"available", false}, {"reason", "reserved"}, {"message", "This link is reserved."}};
  if (slug_taken(db, slug, restaurant_id))
    return {{"available", false}, {"reason", "taken"}, {"message", "Este link já está em uso. Escolha outro."}};
  return {{"available", true}, {"reason", nullptr}, {"message", "Link disponível."}};
}

}  // namespace

void check_slug_or_throw(store::Db& db, const std::string& slug, const std::string& restaurant_id) {
  auto check = slug_check(db, slug, restaurant_id);
  if (check["available"].get<bool>()) return;
  auto reason = check["reason"].get<std::string>();
  if (reason == "taken") throw conflict("Este link já está em uso. Escolha outro.");
  if (reason == "reserved") throw bad_request("Este link é reservado. Escolha outro.");
  throw bad_request("Use apenas letras minúsculas, números e hífens (3 a 80 caracteres).");
}

void register_restaurant_routes(Platform& p) {
  p.get("/v1/admin/me/restaurants", [&p](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.require_caller(req);
    auto owner = p.owner_id_of(caller);
    Platform::reply(res, owner ? summaries_of(p.db(), *owner) : Json::array());
  });

  p.post("/v1/admin/restaurants", [&p](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.require_caller(req);
    auto body = parse_object(req.body);
    auto owner = p.owner_id_of(caller);
    auto requested = opt_string(body, "owner_id", "dono", 64).value_or("");
    if (!owner) throw ApiError(403, "Conclua o cadastro do restaurante antes de criar outras lojas.");
    if (!requested.empty() && requested != *owner) throw ApiError(403, kForbiddenRestaurant);
    NewRestaurant r;
    r.owner_id = *owner;
    r.trade_name = req_string(body, "trade_name", "nome da loja", 120);
    r.email = auth::normalize_email(opt_string(body, "email", "e-mail", 254).value_or(""));
    if (!r.email.empty() && !auth::is_valid_email(r.email)) throw bad_request("Informe um e-mail válido.");
    r.phone = opt_string(body, "phone", "telefone", 30).value_or("");
    r.legal_name = opt_string(body, "legal_name", "razão social", 160).value_or("");
    r.cnpj = opt_string(body, "cnpj", "CNPJ", 20).value_or("");
    auto id = create_restaurant(p.db(), r, p.now());
    Json out = {{"id", id}, {"owner_id", *owner}, {"trade_name", r.trade_name}, {"email", r.email}};
    out["slug"] = profile_json(p.db(), id)["slug"];
    Platform::reply(res, out, 201);
  });

  p.post("/v1/admin/register/complete", [&p](const httplib::Request& req, httplib::Response& res) {
    auto caller = p.require_caller(req);
    auto body = parse_object(req.body);
    auto user = p.auth().get_user(caller);
    if (user["email_confirmed_at"].is_null())
      throw ApiError(403, "Confirme seu e-mail antes de cadastrar o endereço da loja.");
    auto auth_user_id = opt_string(body, "auth_user_id", "usuário", 64).value_or("");
    if (!auth_user_id.empty() && auth_user_id != caller.user_id)
      throw ApiError(403, "O cadastro só pode ser finalizado pelo próprio usuário.");
    auto trade_name = req_string(body, "trade_name", "nome da loja", 120);
    auto slug = req_string(body, "slug", "link da loja", 80);
    auto document = digits_of(opt_string(body, "document", "CNPJ/CPF", 20).value_or(""));
    if (document.size() != 11 && document.size() != 14) throw bad_request("Informe um CPF ou CNPJ válido.");
    auto whatsapp = digits_of(opt_string(body, "whatsapp", "WhatsApp", 20).value_or(""));
    if (whatsapp.size() < 10 || whatsapp.size() > 13) throw bad_request("Informe um WhatsApp válido.");
    auto address = read_address(body.value("address", Json::object()));
    // Owner, slug check and restaurant are one step: concurrent registrations see each other's result.
    std::lock_guard lock(p.db().mutex());
    auto owner_id = ensure_owner(p, caller, trade_name, document, whatsapp);
    // A repeated call (lost answer) finds the restaurant it already made.
    for (const auto& r : summaries_of(p.db(), owner_id))
      if (r["slug"] == slug) {
        Platform::reply(res, {{"restaurant_id", r["id"]}, {"owner_id", owner_id}});
        return;
      }
    check_slug_or_throw(p.db(), slug, "");
    NewRestaurant r;
    r.owner_id = owner_id;
    r.trade_name = trade_name;
    r.email = caller.email;
    r.phone = whatsapp;
    r.cnpj = document.size() == 14 ? document : "";
    r.slug = slug;
    r.address = address;
    auto id = create_restaurant(p.db(), r, p.now());
    Platform::reply(res, {{"restaurant_id", id}, {"owner_id", owner_id}}, 201);
  });

  p.get("/v1/discover/slugs/available", [&p](const httplib::Request& req, httplib::Response& res) {
    Platform::reply(res, slug_check(p.db(), req.get_param_value("slug"), req.get_param_value("restaurant_id")));
  });
}

}  // namespace kuvari::local_platform::routes
