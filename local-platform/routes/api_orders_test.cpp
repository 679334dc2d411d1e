// Orders over HTTP: pricing, the storefront, status changes, cancellation, riders and customers.
#include <gtest/gtest.h>
#include <httplib.h>

#include "local-platform/http/entity_tag.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

// Holds one restaurant set up for ordering: the owner's token, the restaurant id, the two dish
// ids, and the full burger as returned, whose option ids orders refer to.
struct Shop {
  std::string token, rid, burger, soda;
  Json burger_dish;
};

// Sets up a restaurant ready to take orders: PIX and cash payments, hours 11:00 to 23:00 on
// day_of_week 2 only, a 2000-cent minimum order with a fixed 500-cent fee, a published burger with
// choice and add-on groups, and a published soda. The tests' day 10 must fall on that weekday for
// storefront orders to find the store open.
Shop open_shop(TestPlatform& t) {
  Shop s;
  std::tie(s.token, s.rid) = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + s.rid;
  t.call("PUT", base + "/profile/payments", {{"codes", {"PIX", "CASH"}}, {"pix_key", "ana@pix"}}, s.token);
  t.call("PUT", base + "/profile/business-hours",
         {{"business_hours", {{{"day_of_week", 2}, {"opens_at", "11:00"}, {"closes_at", "23:00"}}}}}, s.token);
  t.call("PUT", base + "/profile/delivery",
         {{"min_order_cents", 2000}, {"delivery_fee_mode", "fixed"}, {"fixed_delivery_fee_cents", 500}}, s.token);
  // The choice group's first option is the default and the second costs 100 more. The add-on group
  // allows up to 3 in all, but Bacon itself at most 2, at 400 each.
  auto burger = t.call("POST", base + "/dishes",
                       {{"name", "X-Burguer"},
                        {"category", "hamburger"},
                        {"price_cents", 2500},
                        {"cost_cents", 1000},
                        {"status", "published"},
                        {"available", true},
                        {"choice_groups",
                         {{{"title", "Ponto"},
                           {"options",
                            {{{"name", "Ao ponto"}, {"is_default", true}},
                             {{"name", "Bem passada"}, {"additional_price_cents", 100}}}}}}},
                        {"addon_groups",
                         {{{"title", "Extras"},
                           {"min_select", 0},
                           {"max_select", 3},
                           {"options", {{{"name", "Bacon"}, {"additional_price_cents", 400}, {"max_select", 2}}}}}}}},
                       s.token);
  s.burger_dish = burger.body;
  // Assigning the Json value to the std::string member extracts the string id.
  s.burger = burger.body["id"];
  s.soda = t.call("POST", base + "/dishes",
                  {{"name", "Refri"}, {"category", "soda"}, {"price_cents", 600}, {"status", "published"}}, s.token)
               .body["id"];
  return s;
}

// Builds a valid cash order: the given number of burgers, each well done with two Bacon, plus one
// soda, with 10000 cents asked as change. Option ids are taken from the created dish, since the
// server assigns them.
Json order_body(const Shop& s, int burgers = 2) {
  // Index 1 is the well-done option, which costs 100 extra.
  auto well_done = s.burger_dish["choice_groups"][0]["options"][1]["id"];
  auto bacon = s.burger_dish["addon_groups"][0]["options"][0]["id"];
  return {{"customer_name", "Carla"},
          {"customer_phone", "(11) 97777-6666"},
          {"customer_address", "Rua C, 3"},
          {"customer_neighborhood", "Centro"},
          {"customer_city", "São Paulo"},
          {"payment_method_code", "CASH"},
          {"change_cents", 10000},
          {"items",
           {{{"dish_id", s.burger},
             {"quantity", burgers},
             {"note", "sem cebola"},
             {"choice_option_ids", {well_done}},
             {"addons", {{{"option_id", bacon}, {"quantity", 2}}}}},
            {{"dish_id", s.soda},
             {"quantity", 1},
             {"note", ""},
             {"choice_option_ids", Json::array()},
             {"addons", Json::array()}}}}};
}

// Prices a counter order from the owner's side and checks that daily numbers restart at local
// midnight while the overall number does not.
TEST(ApiOrders, CounterOrderIsPricedAndNumberedPerLocalDay) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto s = open_shop(t);
  const std::string base = "/v1/admin/restaurants/" + s.rid + "/orders";
  auto r = t.call("POST", base, order_body(s), s.token);
  ASSERT_EQ(r.status, 201) << r.body.dump();
  // (2500 + 100 + 2 × 400) × 2 + 600 = 7400; fee 500.
  EXPECT_EQ(r.body["subtotal_cents"], 7400);
  EXPECT_EQ(r.body["delivery_fee_cents"], 500);
  // 7400 + 500 = 7900; the fee is fixed, so it does not depend on the subtotal.
  EXPECT_EQ(r.body["total_cents"], 7900);
  EXPECT_EQ(r.body["status"], "pending");
  EXPECT_EQ(r.body["daily_number"], 1);
  EXPECT_EQ(r.body["payment_method_label"], "Dinheiro");
  EXPECT_EQ(r.body["change_cents"], 10000);
  // The first line holds the burgers. unit_price_cents is the dish's own price without extras, and
  // line_total_cents is (2500 + 100 + 800) × 2 = 6800.
  const auto& item = r.body["items"][0];
  EXPECT_EQ(item["unit_price_cents"], 2500);
  EXPECT_EQ(item["line_total_cents"], 6800);
  EXPECT_EQ(item["choices"][0]["option_name"], "Bem passada");
  EXPECT_EQ(item["addons"][0]["quantity"], 2);

  // The second order of the same local day gets daily number 2.
  EXPECT_EQ(t.call("POST", base, order_body(s), s.token).body["daily_number"], 2);
  t.set_now(sao_paulo(11, 0, 30));  // a new local day in São Paulo (still the 11th 03:30 UTC)
  auto next_day = t.call("POST", base, order_body(s), s.token).body;
  EXPECT_EQ(next_day["daily_number"], 1);
  // number keeps counting across days: this is the third order overall.
  EXPECT_EQ(next_day["number"], 3);
  // Yesterday's orders are still in progress, so the list keeps them.
  EXPECT_EQ(t.call("GET", base, nullptr, s.token).body.size(), 3u);
}

// Each case changes one field of a valid order and expects 400 with the exact reason shown to the
// customer.
TEST(ApiOrders, InvalidOrdersAreRefusedWithAReason) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto s = open_shop(t);
  const std::string base = "/v1/admin/restaurants/" + s.rid + "/orders";
  auto bacon = s.burger_dish["addon_groups"][0]["options"][0]["id"];
  struct Case {
    const char* what;
    std::function<void(Json&)> change;
    const char* message;
  } cases[] = {
      {"below minimum", [](Json& b) { b["items"] = Json::array({b["items"][1]}); },
       "Pedido mínimo de R$ 20,00. Adicione mais itens."},
      {"no items", [](Json& b) { b["items"] = Json::array(); }, "Adicione pelo menos um item ao pedido."},
      {"payment", [](Json& b) { b["payment_method_code"] = "CREDIT_CARD"; },
       "Forma de pagamento não aceita por esta loja."},
      {"no choice", [](Json& b) { b["items"][0]["choice_option_ids"] = Json::array(); },
       "Escolha uma opção em \"Ponto\" para X-Burguer."},
      {"too much bacon",
       [&](Json& b) {
         // Three Bacon fits the group's maximum of 3 but exceeds the option's own maximum of 2, so
         // the option limit is what refuses it.
         b["items"][0]["addons"] = {{{"option_id", bacon}, {"quantity", 3}}};
       },
       "No máximo 2 de Bacon."},
      {"unknown dish", [](Json& b) { b["items"][0]["dish_id"] = "nope"; }, "Prato não encontrado no cardápio."},
  };
  // A fresh body per case keeps one change from leaking into the next. Keeping only the soda makes
  // the subtotal 600, below the 2000 minimum; CREDIT_CARD is not among the store's PIX and CASH.
  for (const auto& c : cases) {
    auto body = order_body(s);
    c.change(body);
    auto r = t.call("POST", base, body, s.token);
    EXPECT_EQ(r.status, 400) << c.what;
    EXPECT_EQ(r.body["error"], c.message) << c.what;
  }
}

// Storefront orders carry restaurant_id in the body. At 08:00 the store, which opens at 11:00,
// refuses with 409 Conflict.
TEST(ApiOrders, StorefrontOrdersNeedAnOpenStore) {
  TestPlatform t(sao_paulo(10, 8, 0));  // before opening
  auto s = open_shop(t);
  auto body = order_body(s);
  body["restaurant_id"] = s.rid;
  // No token is sent, as a storefront customer would have none.
  auto closed = t.call("POST", "/__dev/storefront/orders", body);
  EXPECT_EQ(closed.status, 409);
  t.set_now(sao_paulo(10, 12, 0));
  auto placed = t.call("POST", "/__dev/storefront/orders", body);
  ASSERT_EQ(placed.status, 201) << placed.body.dump();
  // The order is marked as coming from the storefront and then shows in the owner's list.
  EXPECT_EQ(placed.body["source"], "storefront");
  auto list = t.call("GET", "/v1/admin/restaurants/" + s.rid + "/orders", nullptr, s.token).body;
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0]["id"], placed.body["id"]);
}

// Statuses advance only one step at a time: pending, preparing, delivering, delivered. Cancelling
// needs a confirmation, a reason and, for the reason other, a note.
TEST(ApiOrders, StatusesMoveOneStepAndCancellationNeedsAConfirmation) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto s = open_shop(t);
  const std::string base = "/v1/admin/restaurants/" + s.rid;
  auto rider = t.call("POST", base + "/motoboys", {{"name", "João"}, {"phone", "(11) 99999-0000"}}, s.token).body;
  // The rider's phone is stored as digits only.
  EXPECT_EQ(rider["phone"], "11999990000");
  auto order = t.call("POST", base + "/orders", order_body(s), s.token).body;
  const std::string path = base + "/orders/" + order["id"].get<std::string>();
  struct Step {
    const char* status;
    int code;
  } steps[] = {{"delivering", 409}, {"preparing", 200}, {"preparing", 409}, {"delivered", 409}, {"bogus", 400}};
  for (const auto& st : steps)
    EXPECT_EQ(t.call("POST", path + "/status", {{"status", st.status}}, s.token).status, st.code) << st.status;
  // The move to delivering names the rider, and the answer embeds that rider's record.
  auto out = t.call("POST", path + "/status", {{"status", "delivering"}, {"motoboy_id", rider["id"]}}, s.token).body;
  EXPECT_EQ(out["motoboy"]["name"], "João");
  auto stats = t.call("GET", base + "/motoboys/stats", nullptr, s.token).body;
  EXPECT_EQ(stats[0]["delivering_count"], 1);

  auto code = order["code"].get<std::string>();
  std::string lower_code = code;
  // Casting to unsigned char before tolower keeps bytes above 127 from becoming negative
  // arguments, which the C function does not accept.
  for (auto& ch : lower_code) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  // The confirmation must match either the order's code, ignoring case and surrounding spaces, or
  // its daily number, which is 1 for this first order. "99" matches neither, reason other with a
  // blank note fails, and an empty reason fails. The trimmed lower-case code succeeds, and
  // cancelling again gets 409 because the order is already canceled.
  struct Cancel {
    std::string confirmation, reason, note;
    int status;
  } cancels[] = {{"99", "customer_unavailable", "", 400},
                 {"1", "other", " ", 400},
                 {"1", "", "", 400},
                 {" " + lower_code + " ", "other", "cliente desistiu", 200},
                 {"1", "customer_unavailable", "", 409}};
  for (const auto& c : cancels) {
    auto r = t.call("POST", path + "/cancel",
                    {{"confirmation", c.confirmation}, {"reason", c.reason}, {"note", c.note}}, s.token);
    EXPECT_EQ(r.status, c.status) << c.confirmation << " " << c.reason;
    if (r.status == 200) {
      EXPECT_EQ(r.body["status"], "canceled");
      EXPECT_EQ(r.body["cancel_note"], "cliente desistiu");
    }
  }
  auto second = t.call("POST", base + "/orders", order_body(s), s.token).body;
  // The second order of the day has daily number 2, which is enough to confirm its cancel.
  auto cancel_by_number = t.call("POST", base + "/orders/" + second["id"].get<std::string>() + "/cancel",
                                 {{"confirmation", "2"}, {"reason", "customer_unavailable"}, {"note", ""}}, s.token);
  EXPECT_EQ(cancel_by_number.status, 200);
}

// Three orders go to the rider and only the first two are delivered, so the rider has two
// deliveries and one order still on the road.
TEST(ApiOrders, RiderActivityCountsDeliveriesByPeriod) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto s = open_shop(t);
  const std::string base = "/v1/admin/restaurants/" + s.rid;
  auto rider = t.call("POST", base + "/motoboys", {{"name", "João"}, {"phone", "11999990000"}}, s.token).body;
  // A rider's phone must be unique in the restaurant; a second rider with the same number is
  // refused with 409.
  EXPECT_EQ(t.call("POST", base + "/motoboys", {{"name", "Outro"}, {"phone", "11999990000"}}, s.token).status, 409);
  for (int i = 0; i < 3; ++i) {
    auto o = t.call("POST", base + "/orders", order_body(s), s.token).body;
    const std::string path = base + "/orders/" + o["id"].get<std::string>() + "/status";
    t.call("POST", path, {{"status", "preparing"}}, s.token);
    t.call("POST", path, {{"status", "delivering"}, {"motoboy_id", rider["id"]}}, s.token);
    if (i < 2) t.call("POST", path, {{"status", "delivered"}}, s.token);
  }
  const std::string activity = base + "/motoboys/" + rider["id"].get<std::string>() + "/activity";
  // Two delivered orders at 7900 each give 15 800 cents; with a history page size of 1, they fill
  // 2 pages.
  auto march = t.call("GET", activity + "?year=2026&month=3&history_page=1&history_page_size=1", nullptr, s.token).body;
  EXPECT_EQ(march["period"]["delivered_count"], 2);
  EXPECT_EQ(march["period"]["revenue_cents"], 2 * 7900);
  EXPECT_EQ(march["history"].size(), 1u);
  EXPECT_EQ(march["history_pages"], 2);
  // The third order is still out with the rider: it is listed under delivering and not counted in
  // the period.
  EXPECT_EQ(march["delivering"].size(), 1u);
  // monthly holds one row for March with the same totals as the period.
  EXPECT_EQ(march["monthly"], Json::parse(R"([{"year":2026,"month":3,"delivered_count":2,"revenue_cents":15800}])"));
  auto april = t.call("GET", activity + "?year=2026&month=4", nullptr, s.token).body;
  EXPECT_EQ(april["period"]["delivered_count"], 0);
  // from and to bound a custom period; both deliveries fall on the 10th.
  auto custom = t.call("GET", activity + "?year=2026&from=2026-03-10&to=2026-03-10", nullptr, s.token).body;
  EXPECT_EQ(custom["period"]["custom"], true);
  EXPECT_EQ(custom["period"]["delivered_count"], 2);
  // from alone, without to, is refused with 400.
  EXPECT_EQ(t.call("GET", activity + "?from=2026-03-10", nullptr, s.token).status, 400);
  auto inactive =
      t.call("PUT", base + "/motoboys/" + rider["id"].get<std::string>(), {{"active", false}}, s.token).body;
  EXPECT_EQ(inactive["active"], false);
  EXPECT_EQ(inactive["name"], "João");
  EXPECT_TRUE(t.call("GET", base + "/motoboys?active=true", nullptr, s.token).body.empty());
}

// Customers are keyed by their normalised WhatsApp number, so two spellings of the same number
// clash.
TEST(ApiOrders, CustomersAreUniquePerWhatsApp) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto s = open_shop(t);
  const std::string base = "/v1/admin/restaurants/" + s.rid + "/customers";
  Json body = {{"name", "Carla"},
               {"whatsapp", "(11) 97777-6666"},
               {"address",
                {{"cep", "01310-100"},
                 {"street", "Rua C"},
                 {"number", "3"},
                 {"neighborhood", "Centro"},
                 {"city", "São Paulo"},
                 {"state", "SP"}}}};
  auto created = t.call("POST", base, body, s.token);
  ASSERT_EQ(created.status, 201) << created.body.dump();
  // country was not sent and defaults to BR.
  EXPECT_EQ(created.body["address"]["country"], "BR");
  // The same number written with the +55 country code and other spacing still counts as a
  // duplicate.
  body["whatsapp"] = "+55 11 97777-6666";
  auto dup = t.call("POST", base, body, s.token);
  EXPECT_EQ(dup.status, 409);
  EXPECT_EQ(dup.body["error"], "Já existe um cliente com este WhatsApp.");
  // A three-digit number is not accepted as a WhatsApp number.
  body["whatsapp"] = "123";
  EXPECT_EQ(t.call("POST", base, body, s.token).status, 400);
  EXPECT_EQ(t.call("GET", base, nullptr, s.token).body.size(), 1u);
}

// The board polls the list every few seconds: an unchanged list is answered 304 without a body.
TEST(ApiOrders, AnUnchangedListIsRevalidatedNotSentAgain) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto s = open_shop(t);
  const std::string path = "/v1/admin/restaurants/" + s.rid + "/orders";
  ASSERT_EQ(t.call("POST", path, order_body(s), s.token).status, 201);
  httplib::Client client(t.url());
  // Sends the list request with the owner's token and, when given, If-None-Match; an empty
  // argument sends no such header.
  const auto get = [&](const std::string& if_none_match) {
    httplib::Headers headers{{"Authorization", "Bearer " + s.token}};
    if (!if_none_match.empty()) headers.emplace("If-None-Match", if_none_match);
    auto answer = client.Get(path, headers);
    EXPECT_TRUE(answer);
    return answer;
  };
  const auto first = get("");
  const auto tag = first->get_header_value("ETag");
  EXPECT_EQ(first->status, 200);
  // no-cache lets a client keep the answer but makes it revalidate before each use, which produces
  // the 304s below.
  EXPECT_EQ(first->get_header_value("Cache-Control"), "no-cache");
  EXPECT_FALSE(tag.empty());

  // An exact tag, the same tag marked weak, a list containing it, and "*" all count as a match and
  // give 304. A tag that matches nothing gives a full 200.
  const struct {
    std::string if_none_match;
    int status;
  } cases[] = {{tag, 304}, {"W/" + tag, 304}, {"\"other\", " + tag, 304}, {"*", 304}, {"\"other\"", 200}};
  for (const auto& c : cases) {
    const auto again = get(c.if_none_match);
    EXPECT_EQ(again->status, c.status) << c.if_none_match;
    // A body comes only with 200; a 304 carries none.
    EXPECT_EQ(again->body.empty(), c.status == 304) << c.if_none_match;
  }

  // A new order changes the list: the old tag no longer matches.
  ASSERT_EQ(t.call("POST", path, order_body(s), s.token).status, 201);
  const auto changed = get(tag);
  EXPECT_EQ(changed->status, 200);
  // The list now has two orders, so it gets a new tag, and the old one no longer matches.
  EXPECT_NE(changed->get_header_value("ETag"), tag);
  EXPECT_EQ(Json::parse(changed->body).size(), 2u);
}

}  // namespace
}  // namespace kuvari::local_platform
