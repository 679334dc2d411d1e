/*
 * Builds a seeded test platform for the route fuzzer in a fresh data folder with a fixed clock.
 * Two owners are signed up, verified through the dev outbox and registered. Each shop then gets
 * payments, business hours, a dish, an order, a rider, a customer and a media key, and their ids
 * become placeholders. Every id of B, B's e-mail and the secret marker go into the list the leak
 * check searches replies for. All seeding goes through serve_in_memory, the same path the fuzz
 * inputs take.
 */
#include "fuzz/route_world.h"

#include <date/date.h>
#include <fmt/format.h>
#include <stdlib.h>

#include <chrono>
#include <stdexcept>
#include <system_error>

#include "local-platform/testing/registration.h"

namespace kuvari::fuzz {

namespace {

namespace fs = std::filesystem;
using local_platform::Config;
using local_platform::Platform;

// 2026-03-10, a Tuesday, at noon in São Paulo: both shops are open.
local_platform::domain::TimePoint tuesday_noon() {
  using namespace std::chrono;
  return date::sys_days{date::year{2026} / 3 / 10} + hours{15};
}

// Every new world writes its database afresh; in memory that costs no disk.
fs::path new_data_dir() {
  std::error_code error;
  const fs::path shm = "/dev/shm";
  // Falls back to the system temp folder when /dev/shm is absent. mkdtemp rewrites the trailing
  // XXXXXX in place, which is why the pattern string itself is returned as the folder.
  const auto base = fs::is_directory(shm, error) ? shm : fs::temp_directory_path();
  std::string pattern = (base / "kuvari-fuzz-routes-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("no data folder for the route fuzzer");
  return pattern;
}

Json created(Reply r, const std::string& path) {
  // Any seeding step answered with something other than 200 or 201 throws with the reply body, so
  // a world is never left half-seeded without notice.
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

RouteWorld::RouteWorld() : dir_(new_data_dir()) {
  Config c;
  c.data_dir = dir_;
  // Minimal hashing keeps the two signups, and any fuzzed request that hashes a password, cheap.
  c.hash_cost = local_platform::auth::HashCost::minimal;
  c.token_ttl_seconds = 7 * 86400;
  c.email_min_interval_seconds = 0;
  c.quiet = true;
  // The clock returns the same instant on every call, so business-hour checks never change and A's
  // seven-day token never expires within a world.
  c.clock = [now = tuesday_noon()] { return now; };
  platform_ = std::make_unique<Platform>(c);
  platform_->bind();
  auto [token_a, rid_a] = new_owner("ana@example.com", "loja-da-ana");
  auto [token_b, rid_b] = new_owner("bia@example.com", "loja-da-bia");
  token_a_ = token_a;
  ids_["a"] = rid_a;
  ids_["b"] = rid_b;
  ids_["b-email"] = "bia@example.com";
  open_shop("a", token_a, rid_a, "da Ana");
  // B's label is the secret marker, so B's dish name, option names, customer name and pix key
  // carry a text that A's answers must not show.
  open_shop("b", token_b, rid_b, kSecretMarker);
  // B's owner id is read from B's own restaurant list, using B's token.
  auto mine = call("GET", "/v1/admin/me/restaurants", nullptr, token_b).body;
  ids_["b-owner"] = mine.at(0).at("owner_id").get<std::string>();
  // Only entries named "b" or starting with "b-" are secrets, B's e-mail among them. A's ids are
  // placeholders but never secrets.
  for (const auto& [name, value] : ids_)
    if (name.starts_with("b-") || name == "b") secrets_.push_back(value);
  secrets_.push_back(kSecretMarker);
}

void RouteWorld::open_shop(const std::string& who, const std::string& token, const std::string& rid,
                           const std::string& label) {
  const std::string base = "/v1/admin/restaurants/" + rid;
  // Payments are set before the order below, which pays with CASH, one of the codes set here.
  call("PUT", base + "/profile/payments", {{"codes", {"PIX", "CASH"}}, {"pix_key", "pix " + label}}, token);
  call("PUT", base + "/profile/business-hours",
       {{"business_hours", {{{"day_of_week", 2}, {"opens_at", "11:00"}, {"closes_at", "23:00"}}}}}, token);
  // created throws on failure, so the indexing into dish fields below and in order_body runs only
  // on a created record.
  auto dish = created(call("POST", base + "/dishes", dish_body(label), token), "dish");
  auto order = created(call("POST", base + "/orders", order_body(dish, label), token), "order");
  auto rider = created(
      call("POST", base + "/motoboys", {{"name", "Motoboy " + label}, {"phone", "11999998888"}}, token), "rider");
  auto customer =
      created(call("POST", base + "/customers",
                   {{"name", "Cliente " + label}, {"whatsapp", "11977776666"}, {"address", kAddress}}, token),
              "customer");
  auto media = created(call("POST", base + "/media/presign",
                            {{"purpose", "dish"}, {"content_type", "image/png"}, {"filename", "foto.png"}}, token),
                       "media");
  ids_[who + "-dish"] = dish["id"];
  ids_[who + "-option"] = dish["choice_groups"][0]["options"][0]["id"];
  ids_[who + "-order"] = order["id"];
  ids_[who + "-rider"] = rider["id"];
  ids_[who + "-customer"] = customer["id"];
  ids_[who + "-media"] = media["storage_key"];
  // Only B's dish is walked, adding every nested id, beyond the first option already stored.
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

RouteWorld::~RouteWorld() {
  // The platform is destroyed before its folder is removed. A failed removal is ignored through
  // the error code.
  platform_.reset();
  std::error_code error;
  fs::remove_all(dir_, error);
}

std::string RouteWorld::request_text(const std::string& method, const std::string& path, const std::string& body,
                                     const std::string& token) {
  // Every request names the memory port in Host and carries the default anon key. Content-Length
  // is always sent, 0 for an empty body, while Content-Type is sent only with a body.
  std::string text = fmt::format("{} {} HTTP/1.1\r\nHost: 127.0.0.1:{}\r\napikey: {}\r\n", method, path, kMemoryPort,
                                 local_platform::kDefaultAnonKey);
  if (!token.empty()) text += fmt::format("Authorization: Bearer {}\r\n", token);
  if (!body.empty()) text += "Content-Type: application/json\r\n";
  return text + fmt::format("Content-Length: {}\r\n\r\n", body.size()) + body;
}

Reply RouteWorld::call(const std::string& method, const std::string& path, const Json& body, const std::string& token) {
  // A null body is sent as no body. The reply is parsed in the non-throwing form, so an answer
  // that is not JSON still returns its status, and created can report it.
  auto answer = serve_in_memory(request_text(method, path, body.is_null() ? "" : body.dump(), token));
  return {answer.status, Json::parse(answer.body(), nullptr, false)};
}

// Signed up, confirmed by the e-mail's code, with a registered restaurant: {token, restaurant id}.
std::pair<std::string, std::string> RouteWorld::new_owner(const std::string& email, const std::string& slug) {
  // Signup and the outbox read carry no token. The code is taken from the last mail listed for
  // this address, and at throws when that list is empty.
  created(call("POST", "/auth/v1/signup", {{"email", email}, {"password", "senha-123"}}), "signup");
  auto mails = call("GET", "/__dev/outbox?to=" + email, nullptr).body;
  auto code = mails.at(mails.size() - 1).at("code").get<std::string>();
  auto verified =
      created(call("POST", "/auth/v1/verify", {{"type", "signup"}, {"email", email}, {"token", code}}), "verify");
  auto token = verified.at("access_token").get<std::string>();
  Json shop = local_platform::testing::registration_body(email, slug);
  auto registered = created(call("POST", "/v1/admin/register/complete", shop, token), "register");
  return {token, registered.at("restaurant_id").get<std::string>()};
}

bool RouteWorld::session_alive() {
  // Tells whether A's token still authenticates. The route fuzzer asks after a 401 to decide
  // whether the next input needs a new world.
  return platform_->sessions().try_authenticate(token_a_).has_value();
}

}  // namespace kuvari::fuzz
