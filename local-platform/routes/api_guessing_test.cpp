// Password guessing and what it may cost others: hash slots never hold a worker, grants per second overall,
// all local callers as one address, a growing delay instead of a lock, and the answers of a full disk.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

#include "local-platform/auth/guess_delay.h"
#include "local-platform/auth/passwords.h"
#include "local-platform/testing/raw_client.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::sao_paulo;
using testing::status_of;
using testing::TestPlatform;

testing::Reply password_sign_in(TestPlatform& t, const std::string& email, const std::string& password) {
  return t.auth_call("POST", "/token?grant_type=password", {{"email", email}, {"password", password}});
}

TEST(Guessing, BusyHashSlotsAnswer503InsteadOfHoldingTheWorker) {
  TestPlatform t(sao_paulo(10, 12, 0));
  t.new_user("ana@example.com");
  {
    std::vector<auth::HashSlot> held;
    for (int i = 0; i < auth::kConcurrentHashes; ++i) held.push_back(*auth::HashSlot::try_take(0ms));
    httplib::Client c(t.url());
    auto r = c.Post("/auth/v1/token?grant_type=password", {{"apikey", kDefaultAnonKey}},
                    R"({"email":"ana@example.com","password":"senha-123"})", "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 503);
    EXPECT_EQ(r->get_header_value("Retry-After"), "1");
    EXPECT_EQ(Json::parse(r->body)["error_code"], "service_unavailable");
  }
  EXPECT_EQ(password_sign_in(t, "ana@example.com", "senha-123").status, 200);
}

TEST(Guessing, PasswordGrantsArePacedOverallAndLocalAddressesCountAsOne) {
  TestPlatform t(sao_paulo(10, 12, 0));
  t.new_user("ana@example.com");
  // Ten tries in one second, each for another address: all are checked, the eleventh waits for the next second.
  for (int i = 0; i < 10; ++i)
    ASSERT_EQ(password_sign_in(t, fmt::format("quem{}@example.com", i), "x").status, 400) << i;
  auto paced = password_sign_in(t, "ana@example.com", "senha-123");
  EXPECT_EQ(paced.status, 429);
  t.set_now(sao_paulo(10, 12, 0, 1));
  EXPECT_EQ(password_sign_in(t, "ana@example.com", "senha-123").status, 200);

  for (const auto& [address, group] : std::vector<std::pair<std::string, std::string>>{
           {"127.0.0.1", "loopback"},
           {"127.44.3.2", "loopback"},
           {"::1", "loopback"},
           {"::ffff:127.0.0.9", "loopback"},
           {"192.168.0.10", "192.168.0.10"},
           {"::ffff:10.0.0.1", "::ffff:10.0.0.1"},
           {"fe80::1", "fe80::1"},
       })
    EXPECT_EQ(http::guessing_address(address), group) << address;
}

TEST(Guessing, WrongPasswordsDelayTheAccountForAMomentNotForAQuarterOfAnHour) {
  TestPlatform t(sao_paulo(10, 12, 0));
  t.new_user("ana@example.com");
  for (int i = 0; i < 10; ++i) {
    t.set_now(sao_paulo(10, 12, 0) + std::chrono::seconds(i * 61));
    ASSERT_EQ(password_sign_in(t, "ana@example.com", "errada").status, 400) << i;
  }
  auto held = password_sign_in(t, "ana@example.com", "senha-123");
  EXPECT_EQ(held.status, 429);
  // Ten wrong guesses from this machine hold the owner off for at most a minute.
  t.set_now(sao_paulo(10, 12, 0) + std::chrono::seconds(9 * 61 + 61));
  EXPECT_EQ(password_sign_in(t, "ana@example.com", "senha-123").status, 200);
}

TEST(Guessing, TheDelayGrowsWithEachFailureUpToItsCeiling) {
  auth::GuessDelay delay;
  auto t0 = domain::TimePoint{std::chrono::milliseconds{1'000'000}};
  // Wait after the n-th failure in a row (each failure made as soon as the previous wait ended).
  const std::int64_t expected[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 1000, 2000, 4000, 8000, 16000, 32000, 60000, 60000};
  auto now = t0;
  for (std::size_t n = 0; n < std::size(expected); ++n) {
    delay.failed("ana@example.com", "loopback", now);
    EXPECT_EQ(delay.wait_ms("ana@example.com", "loopback", now), expected[n]) << n + 1;
    now += std::chrono::milliseconds(expected[n]);
  }
  EXPECT_THROW(delay.check("ana@example.com", "loopback", now - 1ms), auth::AuthError);
  EXPECT_NO_THROW(delay.check("ana@example.com", "loopback", now));
  // Another address, or another account, has its own count.
  EXPECT_EQ(delay.wait_ms("ana@example.com", "192.168.0.10", now - 1ms), 0);
  EXPECT_EQ(delay.wait_ms("bia@example.com", "loopback", now - 1ms), 0);
  // A success clears the count; failures a quarter of an hour old are forgotten.
  delay.succeeded("ana@example.com", "loopback");
  delay.failed("ana@example.com", "loopback", now);
  EXPECT_EQ(delay.wait_ms("ana@example.com", "loopback", now), 0);
  for (int i = 0; i < 10; ++i) delay.failed("bia@example.com", "loopback", now);
  EXPECT_GT(delay.wait_ms("bia@example.com", "loopback", now), 0);
  delay.failed("bia@example.com", "loopback", now + 15min);
  EXPECT_EQ(delay.wait_ms("bia@example.com", "loopback", now + 15min), 0);
}

TEST(Guessing, AFullDiskIsNamedEvenToSignIn) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto [token, rid] = t.new_owner("ana@example.com", "loja-da-ana");
  {
    // No more pages for the database, and its free room taken by filler rows.
    auto& db = t.platform().db();
    std::lock_guard lock(db.mutex());
    db.exec("CREATE TABLE filler (b BLOB)");
    auto pages = db.prepare("PRAGMA page_count");
    pages.step();
    db.exec(fmt::format("PRAGMA max_page_count = {}", pages.integer(0)));
    for (int size : {4000, 1000, 200, 40, 8}) {
      try {
        for (int i = 0; i < 100000; ++i) db.exec(fmt::format("INSERT INTO filler VALUES (zeroblob({}))", size));
      } catch (const store::DiskFull&) {
      }
    }
  }
  // Rows still fit where their tables have room; the first that needs a new page is refused, by name.
  auto first_refusal = [&](const std::function<testing::Reply(int)>& attempt) {
    for (int i = 1; i <= 60; ++i) {
      t.set_now(sao_paulo(10, 12, 0) + std::chrono::seconds(i));
      auto r = attempt(i);
      if (r.status >= 300) return r;
    }
    return testing::Reply{};
  };
  auto refused_sign_in = first_refusal([&](int) { return password_sign_in(t, "ana@example.com", "senha-123"); });
  EXPECT_EQ(refused_sign_in.status, 507);
  EXPECT_EQ(refused_sign_in.body["msg"], "Disco cheio: libere espaço");
  auto refused_save = first_refusal([&](int i) {
    return t.call("POST", "/v1/admin/restaurants/" + rid + "/customers",
                  {{"name", fmt::format("Cliente {}", i)},
                   {"whatsapp", fmt::format("1198888{:04}", i)},
                   {"address",
                    {{"cep", "01310-100"},
                     {"street", "Av. Paulista"},
                     {"number", "100"},
                     {"neighborhood", "Bela Vista"},
                     {"city", "São Paulo"},
                     {"state", "SP"}}}},
                  token);
  });
  EXPECT_EQ(refused_save.status, 507);
  EXPECT_EQ(refused_save.body["error"], "Disco cheio: libere espaço");
}

TEST(Guessing, AnAddressWithAccentsReachesLocationPercentEncoded) {
  TestPlatform t(sao_paulo(10, 12, 0));
  RawClient c(t.url());
  c.send("GET /auth/v1/verify?token=nada&type=recovery&redirect_to=" +
         httplib::detail::encode_query_param(t.url() + "/senha/redefinir café") +
         " HTTP/1.1\r\nHost: " + t.url().substr(7) + "\r\n\r\n");
  auto answer = c.read_answer();
  ASSERT_EQ(status_of(answer), 303) << answer;
  auto head = answer.substr(0, answer.find("\r\n\r\n"));
  for (unsigned char byte : head) ASSERT_LT(byte, 0x80) << head;
  EXPECT_NE(head.find("Location: " + t.url() + "/senha/redefinir%20caf%C3%A9#error=access_denied"), std::string::npos)
      << head;
}

}  // namespace
}  // namespace kuvari::local_platform
