// Hostile requests against the real server: each is refused with a 4xx and the server keeps serving.
#include <gtest/gtest.h>

#include "local-platform/domain/tokens.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using testing::sao_paulo;
using testing::TestPlatform;

// Builds depth opening brackets followed by as many closing ones: a balanced JSON array nested
// depth levels deep. For example, nested(3) is "[[[]]]", and nested(200000) is 400 000 characters
// long.
std::string nested(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

// Makes a three-part dotted token whose first part is the given header, base64url-encoded, so the
// header alone decides how the token is refused. The payload's exp lies far in the future, so
// expiry is not what rejects it. The third part is the same fixed text every time.
std::string token_with_header(const std::string& header) {
  return domain::base64url_encode(header) + "." + domain::base64url_encode(R"({"sub":"x","exp":99999999999})") +
         ".c2ln";
}

// Sends each malformed body with a valid key and owner token, so any refusal comes from the body
// itself and not from missing credentials.
TEST(HostileInput, EveryAnswerIsAClientErrorAndTheServerStaysUp) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  // A real dish id is needed for the two cases that put a far-future pause on an existing dish.
  auto dish = t.call("POST", "/v1/admin/restaurants/" + rid + "/dishes",
                     {{"name", "Prato"}, {"category", "combo"}, {"price_cents", 100}}, token)
                  .body["id"]
                  .get<std::string>();
  const std::string base = "/v1/admin/restaurants/" + rid;
  const std::string host = t.url().substr(std::string("http://").size());
  const std::string json = "application/json";
  // Wraps the payload as the data field of an otherwise valid sign-up, so only the payload can
  // make it fail.
  auto signup = [](const std::string& data) {
    return R"({"email":"novo@example.com","password":"senha-123","data":)" + data + "}";
  };
  auto about = [](const std::string& value) { return R"({"trade_name":"Loja","about":)" + value + "}"; };
  auto delivery = [](const std::string& value) { return R"({"min_order_cents":)" + value + "}"; };
  auto pause = [](const std::string& until) { return R"({"unavailable_until":")" + until + R"("})"; };

  // Each case names its method, path, content type and raw body; headers holds extra headers, and
  // every case here leaves it empty. The text/plain and form cases carry valid JSON, so only the
  // declared type is wrong. The 2262 date lies just past the last instant a signed 64-bit count of
  // nanoseconds since 1970 can hold.
  struct Case {
    const char* name;
    std::string method, path, content_type, body;
    httplib::Headers headers;
  } cases[] = {
      {"depth 10", "PUT", base + "/profile/about", json, about(nested(10)), {}},
      {"depth 10 000 on sign-up", "POST", "/auth/v1/signup", json, signup(nested(10000)), {}},
      {"depth 200 000 on sign-up", "POST", "/auth/v1/signup", json, signup(nested(200000)), {}},
      {"depth 200 000 on the backend", "PUT", base + "/profile/about", json, about(nested(200000)), {}},
      {"depth 200 000 of objects",
       "POST",
       base + "/orders",
       json,
       std::string(200000, '{').replace(0, 1, "{\"a\":") + std::string(200000, '}'),
       {}},
      {"1e300", "PUT", base + "/profile/delivery", json, delivery("1e300"), {}},
      {"2^64", "PUT", base + "/profile/delivery", json, delivery("18446744073709551616"), {}},
      {"2^64 - 1", "PUT", base + "/profile/delivery", json, delivery("18446744073709551615"), {}},
      {"below the 64-bit range", "PUT", base + "/profile/delivery", json, delivery("-9223372036854775809"), {}},
      {"invalid UTF-8", "PUT", base + "/profile/about", json, about("\"\xff\xfe\xc3\""), {}},
      {"12 KB of metadata",
       "POST",
       "/auth/v1/signup",
       json,
       signup(R"({"bio":")" + std::string(12 * 1024, 'x') + R"("})"),
       {}},
      {"year 2262", "PUT", base + "/dishes/" + dish, json, pause("2262-04-12T00:00:00Z"), {}},
      {"year 9999", "PUT", base + "/dishes/" + dish, json, pause("9999-12-31T23:59:59Z"), {}},
      {"text/plain sign-up",
       "POST",
       "/auth/v1/signup",
       "text/plain",
       R"({"email":"b@example.com","password":"senha-123"})",
       {}},
      {"text/plain backend", "PUT", base + "/profile/about", "text/plain;charset=UTF-8", about("\"x\""), {}},
      {"form backend",
       "POST",
       "/__dev/storefront/orders",
       "application/x-www-form-urlencoded",
       R"({"restaurant_id":")" + rid + "\"}",
       {}},
  };
  httplib::Client c(t.url());
  for (const auto& k : cases) {
    // The key and bearer token are added on top of the case's own headers for every request.
    auto headers = k.headers;
    headers.emplace("apikey", kDefaultAnonKey);
    headers.emplace("Authorization", "Bearer " + token);
    // Only POST and PUT occur in the table; any other method would be sent as a PUT.
    auto r = k.method == "POST" ? c.Post(k.path, headers, k.body, k.content_type.c_str())
                                : c.Put(k.path, headers, k.body, k.content_type.c_str());
    ASSERT_TRUE(r) << k.name << ": no answer";
    // The status must be between 400 and 499, a refusal blamed on the client; a 5xx would mean the
    // input reached a failure inside the server.
    EXPECT_GE(r->status, 400) << k.name << " " << r->body.substr(0, 200);
    EXPECT_LT(r->status, 500) << k.name << " " << r->body.substr(0, 200);
    // A plain profile read after each case proves the server still answers. ASSERT stops the loop
    // at the first case after which it does not, and names that case.
    ASSERT_EQ(t.call("GET", base + "/profile", nullptr, token).status, 200) << "after " << k.name;
  }
  // The refused sign-ups created nobody.
  EXPECT_TRUE(t.call("GET", "/__dev/outbox?to=novo@example.com").body.empty());
  // The text/plain sign-up used this address, so an empty outbox shows that the wrong content type
  // was not accepted as JSON.
  EXPECT_TRUE(t.call("GET", "/__dev/outbox?to=b@example.com").body.empty());
}

// The Host cases expect 421 Misdirected Request for any name or port other than the server's own,
// including a name that merely begins with the loopback address; localhost on the right port is
// accepted. Each odd alg value in a token header gives 401 on the admin API, while the auth user
// endpoint answers 403.
TEST(HostileInput, ForeignHostsOddTokensAndKeysInTheAddress) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  httplib::Client c(t.url());
  // The port is whatever follows the last colon of the server URL.
  const std::string port = t.url().substr(t.url().rfind(':') + 1);
  struct Case {
    const char* name;
    std::string path, host, bearer;
    int status;
  } cases[] = {
      {"foreign Host", "/v1/admin/me/restaurants", "evil.example:" + port, token, 421},
      {"foreign Host on the outbox", "/__dev/outbox", "evil.example:" + port, "", 421},
      {"loopback address under a foreign name", "/__dev/outbox", "127.0.0.1.evil.example:" + port, "", 421},
      {"other port", "/v1/admin/me/restaurants", "127.0.0.1:1", token, 421},
      {"localhost", "/v1/admin/me/restaurants", "localhost:" + port, token, 200},
      {"alg 5", "/v1/admin/me/restaurants", "", token_with_header(R"({"alg":5})"), 401},
      {"alg null", "/v1/admin/me/restaurants", "", token_with_header(R"({"alg":null})"), 401},
      {"alg list", "/v1/admin/me/restaurants", "", token_with_header(R"({"alg":["HS256"]})"), 401},
      {"alg object", "/v1/admin/me/restaurants", "", token_with_header(R"({"alg":{"x":1}})"), 401},
      {"alg none", "/v1/admin/me/restaurants", "", token_with_header(R"({"alg":"none"})"), 401},
      {"user with alg 5", "/auth/v1/user", "", token_with_header(R"({"alg":5})"), 403},  // the hosted "bad_jwt"
  };
  for (const auto& k : cases) {
    httplib::Headers h{{"apikey", kDefaultAnonKey}};
    // An empty host or bearer in a case means that header is not added, so the client's usual Host
    // is sent and no token at all.
    if (!k.host.empty()) h.emplace("Host", k.host);
    if (!k.bearer.empty()) h.emplace("Authorization", "Bearer " + k.bearer);
    auto r = c.Get(k.path, h);
    ASSERT_TRUE(r) << k.name;
    EXPECT_EQ(r->status, k.status) << k.name << " " << r->body;
  }
  // The publishable key counts only in its header, where the official client sends it.
  auto in_query = c.Post("/auth/v1/signup?apikey=" + std::string(kDefaultAnonKey),
                         R"({"email":"c@example.com","password":"senha-123"})", "application/json");
  // The key appears only in the query string and no apikey header is sent, so the sign-up is
  // refused as unauthenticated.
  EXPECT_EQ(in_query->status, 401);
}

// A redirect target holding a CR LF pair could inject a header into the reply; the server must
// drop it and send the user to its own page instead.
TEST(HostileInput, ControlCharactersInARedirectFallBackToTheServersOwnPage) {
  TestPlatform t(sao_paulo(10, 12, 0));
  t.new_user("ana@example.com");
  // The text after the line break would become a Set-Cookie header if copied into Location
  // unchanged.
  auto evil = t.url() + "/x\r\nSet-Cookie: a=b";
  ASSERT_EQ(t.auth_call("POST", "/recover?redirect_to=" + httplib::detail::encode_query_param(evil),
                        {{"email", "ana@example.com"}})
                .status,
            200);
  // The recovery mail is the last one in this address's outbox; its link carries the redirect the
  // server chose.
  auto mails = t.call("GET", "/__dev/outbox?to=ana@example.com").body;
  auto link = mails.back()["link"].get<std::string>();
  httplib::Client c(t.url());
  // The link is a full URL on this server, so cutting off the URL prefix leaves the path the
  // client needs.
  auto r = c.Get(link.substr(t.url().size()));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 303);
  auto location = r->get_header_value("Location");
  // rfind with start 0 can only match at position 0, which makes it a starts-with test: Location
  // must begin with the server's own URL followed by the token fragment.
  EXPECT_EQ(location.rfind(t.url() + "/#access_token=", 0), 0u) << location;
}

}  // namespace
}  // namespace kuvari::local_platform
