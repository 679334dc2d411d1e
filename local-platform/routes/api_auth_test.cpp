// Access to the backend: tokens, sessions, CORS and the shape of errors.
#include <gtest/gtest.h>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

TEST(ApiAccess, BackendNeedsALiveSessionToken) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  const std::string path = "/v1/admin/restaurants/" + rid + "/orders";
  EXPECT_EQ(t.call("GET", path, nullptr, token).status, 200);
  for (const std::string& bad : {std::string(), std::string("garbage"), token + "x"}) {
    auto r = t.call("GET", path, nullptr, bad);
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body["error"], "Sessão expirada ou ausente. Entre novamente para continuar.");
  }
  t.set_now(sao_paulo(17, 12, 1));  // past the token's lifetime
  EXPECT_EQ(t.call("GET", path, nullptr, token).status, 401);
  t.set_now(sao_paulo(10, 12, 5));
  EXPECT_EQ(t.auth_call("POST", "/logout", nullptr, token).status, 204);
  EXPECT_EQ(t.call("GET", path, nullptr, token).status, 401);
}

TEST(ApiAccess, AnotherOwnersRestaurantIsForbidden) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [ana, ana_rid] = t.new_owner("ana@example.com", "loja-da-ana");
  auto [bia, bia_rid] = t.new_owner("bia@example.com", "loja-da-bia");
  const std::string base = "/v1/admin/restaurants/" + ana_rid;
  struct Case {
    const char* method;
    std::string path;
  } cases[] = {{"GET", "/profile"},
               {"PUT", "/profile/about"},
               {"POST", "/status"},
               {"POST", "/status/sync"},
               {"GET", "/dashboard"},
               {"GET", "/orders"},
               {"POST", "/orders"},
               {"GET", "/dishes"},
               {"POST", "/dishes"},
               {"POST", "/media/presign"},
               {"DELETE", "/media"},
               {"GET", "/motoboys"},
               {"GET", "/motoboys/stats"},
               {"POST", "/motoboys"},
               {"GET", "/customers"},
               {"POST", "/customers"},
               {"PUT", "/profile/business-hours"}};
  for (const auto& c : cases) {
    auto r = t.call(c.method, base + c.path, Json::object(), bia);
    EXPECT_EQ(r.status, 403) << c.method << " " << c.path;
    EXPECT_EQ(r.body["error"], "Você não tem permissão para acessar este restaurante.");
    EXPECT_EQ(t.call(c.method, base + c.path, Json::object()).status, 401) << c.path;
  }
  EXPECT_EQ(t.call("GET", "/v1/admin/restaurants/nao-existe/profile", nullptr, bia).status, 404);
  auto mine = t.call("GET", "/v1/admin/me/restaurants", nullptr, bia).body;
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["id"], bia_rid);
}

TEST(ApiAccess, CorsAllowsTheAppsOriginsOnly) {
  TestPlatform t(sao_paulo(10, 12, 0));
  httplib::Client c(t.url());
  for (const std::string& origin :
       std::vector<std::string>{"kuvari://app", "http://127.0.0.1:5173", "http://localhost:5173", t.url()}) {
    auto r =
        c.Options("/v1/admin/me/restaurants", {{"Origin", origin},
                                               {"Access-Control-Request-Method", "GET"},
                                               {"Access-Control-Request-Headers", "authorization, x-correlation-id"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 204);
    EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), origin);
    EXPECT_NE(r->get_header_value("Access-Control-Allow-Headers").find("X-Correlation-ID"), std::string::npos);
  }
  auto r = c.Get("/v1/discover/slugs/available?slug=abc", {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "");
  auto echoed = c.Get("/v1/discover/slugs/available?slug=abc", {{"X-Correlation-ID", "abc123"}});
  EXPECT_EQ(echoed->get_header_value("X-Correlation-ID"), "abc123");
}

TEST(ApiAccess, ErrorsAreJsonWithAPortugueseMessage) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  auto missing = t.call("GET", "/v1/admin/nada", nullptr, token);
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.body["error"].is_string());
  httplib::Client c(t.url());
  auto broken = c.Put("/v1/admin/restaurants/" + rid + "/profile/about", {{"Authorization", "Bearer " + token}},
                      "{nope", "application/json");
  EXPECT_EQ(broken->status, 400);
  EXPECT_EQ(Json::parse(broken->body)["error"], "Corpo da requisição inválido: envie um objeto JSON.");
  auto huge = c.Put("/v1/admin/restaurants/" + rid + "/profile/about", {{"Authorization", "Bearer " + token}},
                    std::string(2 * 1024 * 1024, ' '), "application/json");
  EXPECT_EQ(huge->status, 413);
  auto no_key = c.Post("/auth/v1/token?grant_type=password", R"({"email":"a@b.c","password":"x"})", "application/json");
  EXPECT_EQ(no_key->status, 401);
}

}  // namespace
}  // namespace kuvari::local_platform
