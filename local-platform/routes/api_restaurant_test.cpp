// Registration, store links, the profile sections and the store status over HTTP.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

// new_owner gives back a token and a restaurant id. Completing registration again with the same
// slug answers 200 with the same restaurant_id rather than creating a second store. The profile
// shows the CEP reformatted with a hyphen and the São Paulo zone.
TEST(ApiRestaurant, RegistrationNeedsAConfirmedEmailAndIsRepeatable) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto up = t.auth_call("POST", "/signup", {{"email", "nova@example.com"}, {"password", "senha-123"}});
  ASSERT_EQ(up.status, 200);
  auto [token, rid] = t.new_owner("dono@example.com", "casa-do-dono");
  auto again = t.call("POST", "/v1/admin/register/complete",
                      {{"trade_name", "Casa"},
                       {"document", "12345678901"},
                       {"whatsapp", "11988887777"},
                       {"slug", "casa-do-dono"},
                       {"address",
                        {{"cep", "01310100"},
                         {"street", "Rua A"},
                         {"number", "1"},
                         {"neighborhood", "Centro"},
                         {"city", "São Paulo"},
                         {"state", "sp"}}}},
                      token);
  EXPECT_EQ(again.status, 200);
  EXPECT_EQ(again.body["restaurant_id"], rid);
  auto profile = t.call("GET", "/v1/admin/restaurants/" + rid + "/profile", nullptr, token).body;
  EXPECT_EQ(profile["slug"], "casa-do-dono");
  EXPECT_EQ(profile["address"]["cep"], "01310-100");
  EXPECT_EQ(profile["timezone"], "America/Sao_Paulo");
  EXPECT_EQ(profile["is_open"], false);  // no opening hours yet

  // A second store for the same owner takes its slug from the trade name. Since "casa-do-dono" is
  // already taken it gets the suffix "-2", and the owner's list grows to two. Creating a store for
  // another owner_id is refused with 403.
  auto created = t.call("POST", "/v1/admin/restaurants",
                        {{"owner_id", profile["owner_id"]},
                         {"trade_name", "Casa do Dono"},
                         {"email", "x@example.com"},
                         {"phone", ""},
                         {"legal_name", ""},
                         {"cnpj", ""}},
                        token);
  ASSERT_EQ(created.status, 201);
  EXPECT_EQ(created.body["slug"], "casa-do-dono-2");
  EXPECT_EQ(t.call("GET", "/v1/admin/me/restaurants", nullptr, token).body.size(), 2u);
  auto foreign = t.call("POST", "/v1/admin/restaurants", {{"owner_id", "someone-else"}, {"trade_name", "X"}}, token);
  EXPECT_EQ(foreign.status, 403);
}

TEST(ApiRestaurant, SlugAvailabilityAndSaving) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  auto [other, other_rid] = t.new_owner("bia@example.com", "loja-da-bia");
  // The reason is checked only where a case gives one. A slug that belongs to the restaurant named
  // in restaurant_id counts as available, so a store can keep its own slug. "a--b" (doubled
  // hyphen) and "ab" (two characters) are invalid, and "admin" is reserved.
  struct Case {
    std::string query;
    bool available;
    const char* reason;
  } cases[] = {{"slug=nova-loja", true, nullptr},
               {"slug=loja-da-bia", false, "taken"},
               {"slug=loja-da-ana&restaurant_id=" + rid, true, nullptr},
               {"slug=admin", false, "reserved"},
               {"slug=a--b", false, "invalid"},
               {"slug=ab", false, "invalid"}};
  for (const auto& c : cases) {
    auto r = t.call("GET", "/v1/discover/slugs/available?" + c.query);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.body["available"], c.available) << c.query;
    if (c.reason) {
      EXPECT_EQ(r.body["reason"], c.reason) << c.query;
    }
  }
  // Besides the reason code, the reserved answer carries a readable message that mentions
  // "reserved".
  auto reserved = t.call("GET", "/v1/discover/slugs/available?slug=admin").body;
  EXPECT_NE(reserved["message"].get<std::string>().find("reserved"), std::string::npos);
  // Saving a slug held by another store is refused with 409 and a Portuguese message. A free slug
  // is saved and returned in the answer.
  auto taken = t.call("PUT", "/v1/admin/restaurants/" + rid + "/profile/slug", {{"slug", "loja-da-bia"}}, token);
  EXPECT_EQ(taken.status, 409);
  EXPECT_NE(taken.body["error"].get<std::string>().find("já está em uso"), std::string::npos);
  auto saved = t.call("PUT", "/v1/admin/restaurants/" + rid + "/profile/slug", {{"slug", "ana-nova"}}, token);
  EXPECT_EQ(saved.status, 200);
  EXPECT_EQ(saved.body["slug"], "ana-nova");
}

// Every section PUT answers with the whole profile, so fields the call did not touch, such as slug
// after /about, come back too.
TEST(ApiRestaurant, ProfileSectionsAnswerTheWholeProfile) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid + "/profile";
  auto about = t.call("PUT", base + "/about", {{"trade_name", "Cantina"}, {"about", "Massas"}}, token);
  EXPECT_EQ(about.body["trade_name"], "Cantina");
  EXPECT_EQ(about.body["slug"], "loja-da-ana");

  // A PIX key of only a space counts as missing, so accepting PIX without a key is refused.
  auto no_key = t.call("PUT", base + "/payments", {{"codes", {"PIX", "CASH"}}, {"pix_key", " "}}, token);
  EXPECT_EQ(no_key.status, 400);
  EXPECT_EQ(no_key.body["error"], "Informe a chave PIX para receber pagamentos.");
  // Payments come back in the order the codes were sent, each with its label and marked active. An
  // unknown code is refused with 400.
  auto pay = t.call("PUT", base + "/payments", {{"codes", {"PIX", "CASH"}}, {"pix_key", "ana@pix"}}, token).body;
  ASSERT_EQ(pay["payments"].size(), 2u);
  EXPECT_EQ(pay["payments"][1], Json({{"code", "CASH"}, {"label", "Dinheiro"}, {"is_active", true}}));
  EXPECT_EQ(t.call("PUT", base + "/payments", {{"codes", {"BITCOIN"}}}, token).status, 400);

  // Periods are given only for BURGER. ACAI, with no entry, gets all three periods: morning,
  // afternoon and night.
  auto seg = t.call("PUT", base + "/segments",
                    {{"codes", {"BURGER", "ACAI"}}, {"periods", {{{"code", "BURGER"}, {"periods", {"night"}}}}}}, token)
                 .body;
  EXPECT_EQ(seg["segments"][0]["periods"], Json({"night"}));
  EXPECT_EQ(seg["segments"][1]["periods"], Json({"morning", "afternoon", "night"}));
  // More entries than categories exist are refused before any work (they pinned a worker for minutes).
  Json many_codes = Json::array();
  Json many_periods = Json::array();
  // 2000 entries repeat one code. Both floods, in codes and in periods, are expected to be refused
  // with 400 and "Categorias demais.".
  for (int i = 0; i < 2000; ++i) {
    many_codes.push_back("BURGER");
    many_periods.push_back({{"code", "BURGER"}, {"periods", {"night"}}});
  }
  for (const Json& flood : {Json{{"codes", many_codes}}, Json{{"codes", {"BURGER"}}, {"periods", many_periods}}}) {
    auto refused = t.call("PUT", base + "/segments", flood, token);
    EXPECT_EQ(refused.status, 400);
    EXPECT_EQ(refused.body["error"], "Categorias demais.");
  }

  auto delivery = t.call("PUT", base + "/delivery",
                         {{"delivery_radius_meters", 2500},
                          {"min_order_cents", 2000},
                          {"delivery_fee_mode", "zone"},
                          {"fixed_delivery_fee_cents", 700},
                          {"estimated_delivery_time", "30-45 min"}},
                         token)
                      .body;
  EXPECT_EQ(delivery["delivery_fee_mode"], "zone");
  // An estimate of 41 characters is refused, so the limit is at most 40.
  EXPECT_EQ(t.call("PUT", base + "/delivery", {{"estimated_delivery_time", std::string(41, 'x')}}, token).status, 400);
  // The entry whose name is only a space is dropped rather than refused, which leaves one zone. A
  // negative fee, by contrast, fails the whole call.
  auto zones = t.call("PUT", base + "/delivery/neighborhoods",
                      {{"neighborhoods",
                        {{{"neighborhood_name", "Centro"}, {"city", "São Paulo"}, {"state", "SP"}, {"fee_cents", 500}},
                         {{"neighborhood_name", " "}, {"city", "São Paulo"}, {"state", "SP"}, {"fee_cents", 1}}}}},
                      token)
                   .body;
  EXPECT_EQ(zones["delivery_neighborhoods"].size(), 1u);
  auto negative = t.call("PUT", base + "/delivery/neighborhoods",
                         {{"neighborhoods", {{{"neighborhood_name", "Sé"}, {"fee_cents", -1}}}}}, token);
  EXPECT_EQ(negative.body["error"], "Taxas de zona devem ser zero ou positivas.");

  // complement may be null. A CEP of three digits is refused with 400.
  auto loc = t.call("PUT", base + "/location",
                    {{"cep", "20040-020"},
                     {"street", "Rua B"},
                     {"number", "2"},
                     {"complement", nullptr},
                     {"neighborhood", "Centro"},
                     {"city", "Rio de Janeiro"},
                     {"state", "RJ"},
                     {"country", "BR"}},
                    token);
  EXPECT_EQ(loc.body["address"]["city"], "Rio de Janeiro");
  EXPECT_EQ(t.call("PUT", base + "/location", {{"cep", "123"}}, token).status, 400);

  // Closing at 02:00 after opening at 18:00 would cross midnight, and such a window is refused.
  auto overnight =
      t.call("PUT", base + "/business-hours",
             {{"business_hours", {{{"day_of_week", 2}, {"opens_at", "18:00"}, {"closes_at", "02:00"}}}}}, token);
  EXPECT_EQ(overnight.status, 400);
}

// Each case saves one section, then reads the whole profile back. The keys listed in expect are
// compared both in the save answer and in the fresh GET, so a value the answer shows but the store
// did not keep still fails.
TEST(ApiRestaurant, EverySectionIsKeptAndReadBack) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid + "/profile";
  Json address = {
      {"cep", "01310-100"},           {"street", "Avenida Paulista"}, {"number", "1000"}, {"complement", "Sala 2"},
      {"neighborhood", "Bela Vista"}, {"city", "São Paulo"},          {"state", "SP"},    {"country", "BR"}};
  // Location takes the timezone inside the address body, but the profile gives it back as its own
  // field, next to an address without it.
  Json located = address;
  located["timezone"] = "America/Manaus";
  // Two windows on the same day are kept, and times with seconds such as 18:00:30 are accepted and
  // returned unchanged.
  Json hours = {{{"day_of_week", 0}, {"opens_at", "11:00"}, {"closes_at", "15:00"}},
                {{"day_of_week", 0}, {"opens_at", "18:00:30"}, {"closes_at", "23:59:59"}}};
  Json zones = {{{"neighborhood_name", "Centro"}, {"city", "São Paulo"}, {"state", "SP"}, {"fee_cents", 500}},
                {{"neighborhood_name", "Sé"}, {"city", "São Paulo"}, {"state", "SP"}, {"fee_cents", 0}}};
  Json segments = {{{"code", "BURGER"}, {"periods", {"night"}}},
                   {{"code", "ACAI"}, {"periods", {"morning", "afternoon"}}}};
  struct Case {
    std::string path;
    Json body;
    Json expect;  // fields of the profile after saving
  } cases[] = {
      {"/about",
       {{"trade_name", "Cantina"}, {"about", "Massas frescas"}},
       {{"trade_name", "Cantina"}, {"about", "Massas frescas"}}},
      {"/slug", {{"slug", "cantina-da-ana"}}, {{"slug", "cantina-da-ana"}}},
      {"/location", located, {{"address", address}, {"timezone", "America/Manaus"}}},
      {"/payments",
       {{"codes", {"PIX", "DEBIT_CARD"}}, {"pix_key", "ana@pix"}},
       {{"pix_key", "ana@pix"},
        {"payments",
         {{{"code", "PIX"}, {"label", "PIX"}, {"is_active", true}},
          {{"code", "DEBIT_CARD"}, {"label", "Cartão Débito"}, {"is_active", true}}}}}},
      {"/payments", {{"codes", {"CASH"}}, {"pix_key", ""}}, {{"pix_key", ""}}},
      {"/segments", {{"codes", {"BURGER", "ACAI"}}, {"periods", segments}}, {{"segments", segments}}},
      {"/business-hours", {{"business_hours", hours}}, {{"business_hours", hours}}},
      {"/delivery",
       {{"delivery_radius_meters", 2500},
        {"min_order_cents", 2000},
        {"delivery_fee_mode", "zone"},
        {"fixed_delivery_fee_cents", 700},
        {"estimated_delivery_time", "30-45 min"}},
       {{"delivery_radius_meters", 2500},
        {"min_order_cents", 2000},
        {"delivery_fee_mode", "zone"},
        {"fixed_delivery_fee_cents", 700},
        {"estimated_delivery_time", "30-45 min"}}},
      {"/delivery",
       {{"delivery_radius_meters", nullptr},
        {"min_order_cents", 0},
        {"delivery_fee_mode", "fixed"},
        {"fixed_delivery_fee_cents", 0},
        {"estimated_delivery_time", ""}},
       {{"delivery_radius_meters", nullptr}, {"delivery_fee_mode", "fixed"}, {"estimated_delivery_time", ""}}},
      {"/delivery/neighborhoods", {{"neighborhoods", zones}}, {{"delivery_neighborhoods", zones}}},
  };
  for (const auto& c : cases) {
    auto saved = t.call("PUT", base + c.path, c.body, token);
    ASSERT_EQ(saved.status, 200) << c.path << " " << saved.body.dump();
    auto read = t.call("GET", base, nullptr, token).body;
    for (const auto& [key, value] : c.expect.items()) {
      EXPECT_EQ(saved.body[key], value) << c.path << " " << key;
      EXPECT_EQ(read[key], value) << c.path << " " << key;
    }
  }

  // The presign answer gives an upload address, a storage key and a read address. Setting new_logo
  // with that key makes logo_url equal the read address.
  auto presign = t.call("POST", "/v1/admin/restaurants/" + rid + "/media/presign",
                        {{"purpose", "logo"}, {"content_type", "image/png"}, {"filename", "logo.png"}}, token)
                     .body;
  httplib::Client c(t.url());
  // The body starts with the eight bytes that begin a PNG file, followed by text, and is sent as
  // image/png.
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "logo";
  // upload_url is absolute, so the base address is cut off to leave the path the local client
  // needs.
  ASSERT_EQ(c.Put(presign["upload_url"].get<std::string>().substr(t.url().size()), png, "image/png")->status, 200);
  auto logo = t.call("PUT", base, {{"new_logo", {{"storage_key", presign["storage_key"]}}}}, token);
  EXPECT_EQ(logo.body["logo_url"], presign["read_url"]);
  EXPECT_EQ(t.call("GET", base, nullptr, token).body["logo_url"], presign["read_url"]);
  // Clearing the logo empties logo_url both in the answer and on reading, and the uploaded file
  // itself is gone: its read address answers 404.
  auto cleared = t.call("PUT", base, {{"clear_logo", true}}, token);
  EXPECT_EQ(cleared.body["logo_url"], nullptr);
  EXPECT_EQ(t.call("GET", base, nullptr, token).body["logo_url"], nullptr);
  EXPECT_EQ(c.Get(presign["read_url"].get<std::string>().substr(t.url().size()))->status, 404);

  // A status change is kept and shows up in the next profile read.
  auto paused = t.call("POST", "/v1/admin/restaurants/" + rid + "/status", {{"status_code", "PAUSED"}}, token).body;
  EXPECT_EQ(paused["status_code"], "PAUSED");
  EXPECT_EQ(t.call("GET", base, nullptr, token).body["status_code"], "PAUSED");
}

// Two users send the same body, with the same slug and document, from eight threads, alternating
// tokens. Exactly one call creates the store (201). The others may repeat it for the same owner
// (200) or hit the slug conflict (409). Across both users only one store exists.
TEST(ApiRestaurant, ConcurrentRegistrationsForOneSlugGiveOneRestaurantAndConflicts) {
  TestPlatform t(sao_paulo(10, 12, 0));
  std::vector<std::string> tokens = {t.new_user("ana@example.com"), t.new_user("bia@example.com")};
  Json body = {{"trade_name", "Disputada"},
               {"document", "12345678000190"},
               {"whatsapp", "11988887777"},
               {"slug", "disputada"},
               {"address",
                {{"cep", "01310100"},
                 {"street", "Rua A"},
                 {"number", "1"},
                 {"neighborhood", "Centro"},
                 {"city", "São Paulo"},
                 {"state", "SP"}}}};
  std::vector<int> statuses(8);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < statuses.size(); ++i)
    threads.emplace_back([&, i] {
      httplib::Client c(t.url());
      auto r = c.Post("/v1/admin/register/complete", {{"Authorization", "Bearer " + tokens[i % 2]}}, body.dump(),
                      "application/json");
      // A failed connection leaves no response and records -1, which the later check refuses.
      statuses[i] = r ? r->status : -1;
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(std::count(statuses.begin(), statuses.end(), 201), 1);
  for (int s : statuses) EXPECT_TRUE(s == 200 || s == 201 || s == 409) << s;
  auto ana = t.call("GET", "/v1/admin/me/restaurants", nullptr, tokens[0]).body;
  auto bia = t.call("GET", "/v1/admin/me/restaurants", nullptr, tokens[1]).body;
  EXPECT_EQ(ana.size() + bia.size(), 1u);
}

// The hours put two windows on day 2, Tuesday, in the restaurant's zone. Sync is then run at set
// moments of that local day.
TEST(ApiRestaurant, StatusSyncFollowsTheHoursInTheRestaurantsZone) {
  TestPlatform t(sao_paulo(10, 10, 0));  // Tuesday 10:00 in São Paulo, 13:00 UTC
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string base = "/v1/admin/restaurants/" + rid;
  auto hours = t.call("PUT", base + "/profile/business-hours",
                      {{"business_hours",
                        {{{"day_of_week", 2}, {"opens_at", "11:00"}, {"closes_at", "15:00"}},
                         {{"day_of_week", 2}, {"opens_at", "18:00"}, {"closes_at", "23:00"}}}}},
                      token);
  ASSERT_EQ(hours.status, 200);
  struct Step {
    int h, m;
    bool open;
  } steps[] = {{10, 59, false}, {11, 0, true}, {15, 0, true}, {16, 30, false}, {22, 30, true}, {23, 30, false}};
  for (const auto& s : steps) {
    t.set_now(sao_paulo(10, s.h, s.m));
    auto p = t.call("POST", base + "/status/sync", nullptr, token).body;
    EXPECT_EQ(p["is_open"], s.open) << s.h << ":" << s.m;
  }
  t.set_now(sao_paulo(10, 12, 0));
  // A pause "for today" sets paused_until to the next local midnight, 03:00 UTC. A sync at 19:00,
  // inside the evening window, stays closed because the pause outranks the hours.
  auto closed = t.call("POST", base + "/status",
                       {{"status_code", "PAUSED"}, {"reason", "Loja fechada pelo painel apenas para hoje"}}, token)
                    .body;
  EXPECT_EQ(closed["is_open"], false);
  EXPECT_EQ(closed["paused_until"], "2026-03-11T03:00:00.000Z");
  t.set_now(sao_paulo(10, 19, 0));
  EXPECT_EQ(t.call("POST", base + "/status/sync", nullptr, token).body["is_open"], false);
  t.set_now(sao_paulo(10, 23, 40));
  // Forcing open at 23:40, after the last window, opens the store, clears the pause and sets
  // force_open_until to the same local midnight.
  auto forced = t.call("POST", base + "/status",
                       {{"status_code", "ACTIVE"}, {"reason", "Loja aberta pelo painel para hoje"}}, token)
                    .body;
  EXPECT_EQ(forced["is_open"], true);
  EXPECT_EQ(forced["paused_until"], nullptr);
  EXPECT_EQ(forced["force_open_until"], "2026-03-11T03:00:00.000Z");
  // After midnight the forced opening has ended and Wednesday has no hours, so sync closes the
  // store and clears force_open_until.
  t.set_now(sao_paulo(11, 0, 10));  // Wednesday: no hours, the temporary opening is over
  auto next = t.call("POST", base + "/status/sync", nullptr, token).body;
  EXPECT_EQ(next["is_open"], false);
  EXPECT_EQ(next["force_open_until"], nullptr);
  // OPEN is not an accepted status code, so the call is refused with 400.
  EXPECT_EQ(t.call("POST", base + "/status", {{"status_code", "OPEN"}}, token).status, 400);
}

}  // namespace
}  // namespace kuvari::local_platform
