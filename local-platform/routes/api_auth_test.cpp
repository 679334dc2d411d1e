// Access to the backend: tokens, sessions, CORS and the shape of errors.
#include <gtest/gtest.h>

#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

// Every token that does not verify gets the same 401 and message: an empty token, junk, and a
// valid token with one character appended.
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
  // The clock is moved back so the token is live again. The 401 after logout then comes from the
  // ended session, not from expiry.
  t.set_now(sao_paulo(10, 12, 5));
  EXPECT_EQ(t.auth_call("POST", "/logout", nullptr, token).status, 204);
  EXPECT_EQ(t.call("GET", path, nullptr, token).status, 401);
}

// Every admin route checks who owns the restaurant in its path. Bia's valid token gets 403 on each
// route, and the same call without any token gets 401.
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
               {"PUT", "/profile/business-hours"},
               {"PUT", "/profile"},
               {"PUT", "/profile/slug"},
               {"PUT", "/profile/location"},
               {"PUT", "/profile/payments"},
               {"PUT", "/profile/segments"},
               {"PUT", "/profile/delivery"},
               {"PUT", "/profile/delivery/neighborhoods"},
               {"POST", "/orders/some-order/status"},
               {"POST", "/orders/some-order/cancel"},
               {"PUT", "/dishes/some-dish"},
               {"DELETE", "/dishes/some-dish"},
               {"PUT", "/motoboys/some-rider"},
               {"GET", "/motoboys/some-rider/activity"}};
  for (const auto& c : cases) {
    auto r = t.call(c.method, base + c.path, Json::object(), bia);
    EXPECT_EQ(r.status, 403) << c.method << " " << c.path;
    EXPECT_EQ(r.body["error"], "Você não tem permissão para acessar este restaurante.");
    EXPECT_EQ(t.call(c.method, base + c.path, Json::object()).status, 401) << c.path;
  }
  // An unknown restaurant id gives 404, not 403.
  EXPECT_EQ(t.call("GET", "/v1/admin/restaurants/nao-existe/profile", nullptr, bia).status, 404);
  // Bia's own list holds only her restaurant.
  auto mine = t.call("GET", "/v1/admin/me/restaurants", nullptr, bia).body;
  ASSERT_EQ(mine.size(), 1u);
  EXPECT_EQ(mine[0]["id"], bia_rid);
}

TEST(ApiAccess, RepeatedRefreshGetsTheCurrentTokenOnlyShortlyAfterTheRotation) {
  TestPlatform t(sao_paulo(10, 12, 0));
  t.new_user("ana@example.com");
  auto sign_in = [&] {
    return t.auth_call("POST", "/token?grant_type=password", {{"email", "ana@example.com"}, {"password", "senha-123"}})
        .body;
  };
  auto refresh = [&](const Json& token) {
    return t.auth_call("POST", "/token?grant_type=refresh_token", {{"refresh_token", token}});
  };
  auto first = sign_in();
  auto second = refresh(first["refresh_token"]);
  ASSERT_EQ(second.status, 200);
  // Nine seconds after the rotation, replaying the parent token returns the child already issued
  // (same refresh_token) rather than a new pair, and its access token works.
  t.set_now(sao_paulo(10, 12, 0, 9));
  auto repeated = refresh(first["refresh_token"]);
  ASSERT_EQ(repeated.status, 200) << repeated.body.dump();
  EXPECT_EQ(repeated.body["refresh_token"], second.body["refresh_token"]);
  EXPECT_EQ(t.call("GET", "/auth/v1/user", nullptr, repeated.body["access_token"]).status, 200);

  // Well after the rotation the parent is a stolen copy: the session ends.
  t.set_now(sao_paulo(10, 12, 1));
  // At 12:01 second is rotated into third. At 12:02, a minute later, replaying second is refused
  // with refresh_token_already_used, and third is refused too, because that reuse ended the whole
  // session.
  auto third = refresh(second.body["refresh_token"]);
  ASSERT_EQ(third.status, 200);
  t.set_now(sao_paulo(10, 12, 2));
  auto late = refresh(second.body["refresh_token"]);
  EXPECT_EQ(late.status, 400);
  EXPECT_EQ(late.body["error_code"], "refresh_token_already_used");
  EXPECT_EQ(refresh(third.body["refresh_token"]).status, 400);

  // Sessions end 30 days after sign-in however often they are refreshed.
  auto fresh = sign_in();
  // Day 31 is 21 days after fresh's sign-in on day 10, so the refresh succeeds. Ten days later is
  // day 41, more than 30 days after sign-in, so the token issued on day 31 fails as well.
  t.set_now(sao_paulo(31, 12, 0));
  auto kept = refresh(fresh["refresh_token"]);
  ASSERT_EQ(kept.status, 200);
  t.set_now(sao_paulo(31, 12, 0) + std::chrono::hours(24 * 10));
  EXPECT_EQ(refresh(kept.body["refresh_token"]).status, 400);
}

TEST(ApiAccess, NewPasswordEndsTheOtherSessions) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto mine = t.new_user("ana@example.com");
  auto other =
      t.auth_call("POST", "/token?grant_type=password", {{"email", "ana@example.com"}, {"password", "senha-123"}})
          .body["access_token"]
          .get<std::string>();
  // The session that changed the password keeps working; the other session's token gets 403 on
  // /user, not 401.
  ASSERT_EQ(t.auth_call("PUT", "/user", {{"password", "senha-nova"}}, mine).status, 200);
  EXPECT_EQ(t.auth_call("GET", "/user", nullptr, mine).status, 200);
  EXPECT_EQ(t.auth_call("GET", "/user", nullptr, other).status, 403);
}

TEST(ApiAccess, RepeatedWrongPasswordsLockTheAccountForAWhile) {
  TestPlatform t(sao_paulo(10, 12, 0));
  t.new_user("ana@example.com");
  auto sign_in = [&](const char* password) {
    return t.auth_call("POST", "/token?grant_type=password", {{"email", "ana@example.com"}, {"password", password}});
  };
  // Ten wrong passwords at the same instant each get 400; after them even the right password gets
  // 429.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(sign_in("errada").status, 400) << i;
  auto locked = sign_in("senha-123");
  EXPECT_EQ(locked.status, 429);
  EXPECT_EQ(locked.body["error_code"], "over_request_rate_limit");
  // Sixteen minutes after the failures, the right password succeeds again.
  t.set_now(sao_paulo(10, 12, 16));
  EXPECT_EQ(sign_in("senha-123").status, 200);
}

TEST(ApiAccess, CorsAllowsTheAppsOriginsOnly) {
  TestPlatform t(sao_paulo(10, 12, 0));
  httplib::Client c(t.url());
  // The allowed origins include the server's own URL. A preflight from each one answers 204,
  // echoes that origin, and lists X-Correlation-ID among the allowed headers.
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
  // An origin not on the list gets no Access-Control-Allow-Origin header at all.
  auto r = c.Get("/v1/discover/slugs/available?slug=abc", {{"Origin", "https://evil.example"}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->get_header_value("Access-Control-Allow-Origin"), "");
  // An X-Correlation-ID sent by the client comes back on the response unchanged.
  auto echoed = c.Get("/v1/discover/slugs/available?slug=abc", {{"X-Correlation-ID", "abc123"}});
  EXPECT_EQ(echoed->get_header_value("X-Correlation-ID"), "abc123");
}

TEST(ApiAccess, OversizedSignInsAreRefusedWithoutLockingOrKeepingAnything) {
  TestPlatform t(sao_paulo(10, 12, 0));
  const std::string long_address = std::string(300, 'a') + "@example.com";
  // Twelve tries, more than the ten that got 429 above. An address this long is answered
  // invalid_credentials every time and never counts toward the lock.
  for (int i = 0; i < 12; ++i) {
    auto guess = t.auth_call("POST", "/token?grant_type=password", {{"email", long_address}, {"password", "x"}});
    ASSERT_EQ(guess.status, 400) << i;  // no account can have it: never counted, so never 429
    EXPECT_EQ(guess.body["error_code"], "invalid_credentials");
  }
  // A body of about 100 KiB is refused on size with 413.
  auto huge = t.auth_call("POST", "/token?grant_type=password",
                          {{"email", std::string(100 * 1024, 'a') + "@example.com"}, {"password", "x"}});
  EXPECT_EQ(huge.status, 413);
}

TEST(ApiAccess, ErrorsAreJsonWithAPortugueseMessage) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  auto missing = t.call("GET", "/v1/admin/nada", nullptr, token);
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.body["error"].is_string());
  httplib::Client c(t.url());
  // A body that is not valid JSON gives 400 with the fixed message, and a 2 MiB body gives 413.
  auto broken = c.Put("/v1/admin/restaurants/" + rid + "/profile/about", {{"Authorization", "Bearer " + token}},
                      "{nope", "application/json");
  EXPECT_EQ(broken->status, 400);
  EXPECT_EQ(Json::parse(broken->body)["error"], "Corpo da requisição inválido: envie um objeto JSON.");
  auto huge = c.Put("/v1/admin/restaurants/" + rid + "/profile/about", {{"Authorization", "Bearer " + token}},
                    std::string(2 * 1024 * 1024, ' '), "application/json");
  EXPECT_EQ(huge->status, 413);
  // Without the apikey header an auth route answers 401.
  auto no_key = c.Post("/auth/v1/token?grant_type=password", R"({"email":"a@b.c","password":"x"})", "application/json");
  EXPECT_EQ(no_key->status, 401);
}

}  // namespace
}  // namespace kuvari::local_platform
