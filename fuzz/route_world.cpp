#include "fuzz/route_world.h"

#include <stdexcept>

namespace kuvari::fuzz {

using local_platform::testing::sao_paulo;
using local_platform::testing::TestPlatform;

namespace {

Json created(TestPlatform& t, const std::string& path, const Json& body, const std::string& token) {
  auto r = t.call("POST", path, body, token);
  if (r.status != 200 && r.status != 201) throw std::runtime_error("seeding " + path + ": " + r.body.dump());
  return r.body;
}

Json dish_body(const std::string& label) {
  return {{"name", "Prato " + label},
          {"category", "hamburger"},
          {"price_cents", 2500},
          {"status", "published"},
          {"available", true},
          {"choice_groups",
           {{{"title", "Ponto"}, {"options", {{{"name", "Ao ponto " + label}}, {{"name", "Bem passado " + label}}}}}}},
          {"addon_groups",
           {{{"title", "Extras"},
             {"min_select", 0},
             {"max_select", 2},
             {"options", {{{"name", "Bacon " + label}, {"additional_price_cents", 400}}}}}}}};
}

const Json kAddress = {{"cep", "01310-100"},       {"street", "Rua C"},   {"number", "3"},
                       {"neighborhood", "Centro"}, {"city", "São Paulo"}, {"state", "SP"}};

Json order_body(const Json& dish, const std::string& label) {
  return {{"customer_name", "Cliente " + label},
          {"customer_phone", "(11) 97777-6666"},
          {"customer_address", "Rua C, 3"},
          {"payment_method_code", "CASH"},
          {"items",
           {{{"dish_id", dish["id"]},
             {"quantity", 1},
             {"choice_option_ids", {dish["choice_groups"][0]["options"][0]["id"]}},
             {"addons", {{{"option_id", dish["addon_groups"][0]["options"][0]["id"]}, {"quantity", 1}}}}}}}};
}

}  // namespace

RouteWorld::RouteWorld() : platform_(std::make_unique<TestPlatform>(sao_paulo(10, 12, 0))) {
  auto [token_a, rid_a] = platform_->new_owner("ana@example.com", "loja-da-ana");
  auto [token_b, rid_b] = platform_->new_owner("bia@example.com", "loja-da-bia");
  token_a_ = token_a;
  ids_["a"] = rid_a;
  ids_["b"] = rid_b;
  ids_["b-email"] = "bia@example.com";
  open_shop("a", token_a, rid_a, "da Ana");
  open_shop("b", token_b, rid_b, kSecretMarker);
  auto mine = platform_->call("GET", "/v1/admin/me/restaurants", nullptr, token_b).body;
  ids_["b-owner"] = mine.at(0).at("owner_id").get<std::string>();
  for (const auto& [name, value] : ids_)
    if (name.starts_with("b-") || name == "b") secrets_.push_back(value);
  secrets_.push_back(kSecretMarker);
}

void RouteWorld::open_shop(const std::string& who, const std::string& token, const std::string& rid,
                           const std::string& label) {
  auto& t = *platform_;
  const std::string base = "/v1/admin/restaurants/" + rid;
  t.call("PUT", base + "/profile/payments", {{"codes", {"PIX", "CASH"}}, {"pix_key", "pix " + label}}, token);
  t.call("PUT", base + "/profile/business-hours",
         {{"business_hours", {{{"day_of_week", 2}, {"opens_at", "11:00"}, {"closes_at", "23:00"}}}}}, token);
  auto dish = created(t, base + "/dishes", dish_body(label), token);
  auto order = created(t, base + "/orders", order_body(dish, label), token);
  auto rider = created(t, base + "/motoboys", {{"name", "Motoboy " + label}, {"phone", "11999998888"}}, token);
  auto customer = created(t, base + "/customers",
                          {{"name", "Cliente " + label}, {"whatsapp", "11977776666"}, {"address", kAddress}}, token);
  auto media = created(t, base + "/media/presign",
                       {{"purpose", "dish"}, {"content_type", "image/png"}, {"filename", "foto.png"}}, token);
  ids_[who + "-dish"] = dish["id"];
  ids_[who + "-option"] = dish["choice_groups"][0]["options"][0]["id"];
  ids_[who + "-order"] = order["id"];
  ids_[who + "-rider"] = rider["id"];
  ids_[who + "-customer"] = customer["id"];
  ids_[who + "-media"] = media["storage_key"];
  if (who == "b") collect_ids(dish);
}

// Group and add-on ids of B's dish count as B's too.
void RouteWorld::collect_ids(const Json& record) {
  for (const auto& [key, value] : record.items()) {
    if (value.is_structured())
      collect_ids(value);
    else if (key == "id" && value.is_string())
      secrets_.push_back(value.get<std::string>());
  }
}

bool RouteWorld::session_alive() {
  return platform_->platform().sessions().try_authenticate(token_a_).has_value();
}

}  // namespace kuvari::fuzz
