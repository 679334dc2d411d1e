/*
 * Tests the token functions against a fixed secret. A signed token passes until its expiry.
 * Tampered, foreign, unsigned, malformed, oddly headed, deeply nested and non-canonically encoded
 * tokens are refused without exceptions. A last test round-trips binary data through base64url and
 * checks the code and identifier helpers.
 */
#include "local-platform/auth/jwt.h"

#include <gtest/gtest.h>

#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {
namespace {

TEST(Jwt, SignedTokenVerifiesUntilItExpires) {
  auto token = sign_jwt({{"sub", "u1"}, {"exp", 1000}}, "secret-0123456789-0123456789-0123");
  auto ok = verify_jwt(token, "secret-0123456789-0123456789-0123", 999);
  ASSERT_TRUE(ok.has_value()) << ok.error();
  EXPECT_EQ((*ok)["sub"], "u1");
  // At exactly exp (1000) the result is the expired error, not a signature error.
  EXPECT_EQ(verify_jwt(token, "secret-0123456789-0123456789-0123", 1000).error(), "expired");
}

TEST(Jwt, RefusesTamperedForeignAndUnsignedTokens) {
  const std::string secret = "secret-0123456789-0123456789-0123";
  auto token = sign_jwt({{"sub", "u1"}, {"exp", 5000}}, secret);
  auto dot = token.find('.');
  auto forged_payload = domain::base64url_encode(R"({"sub":"admin","exp":5000})");
  // Keeps the original header and signature but swaps in a payload naming another subject.
  auto tampered = token.substr(0, dot + 1) + forged_payload + token.substr(token.rfind('.'));
  // An unsigned token, with algorithm none and an empty third part.
  auto none_alg = domain::base64url_encode(R"({"alg":"none","typ":"JWT"})") + "." + forged_payload + ".";
  // Also refused: a token signed with another secret, text with no dots, and text with four parts.
  for (const auto& bad : {tampered, sign_jwt({{"sub", "u1"}, {"exp", 5000}}, "another-secret-another-secret-00"),
                          none_alg, std::string("abc"), std::string("a.b.c.d")})
    EXPECT_FALSE(verify_jwt(bad, secret, 10).has_value()) << bad;
}

TEST(Jwt, OddHeadersAndNonCanonicalSignaturesAreRefusedWithoutThrowing) {
  const std::string secret = "secret-0123456789-0123456789-0123";
  auto payload = domain::base64url_encode(R"({"sub":"u1","exp":5000})");
  // Each header is correctly signed, so only the algorithm check can refuse it: a number, null, an
  // array, an object, a lower-case name, a missing field, a top-level array and a bare string.
  for (const char* header : {R"({"alg":5})", R"({"alg":null})", R"({"alg":["HS256"]})", R"({"alg":{"a":1}})",
                             R"({"alg":"hs256"})", R"({})", R"([])", R"("HS256")"}) {
    auto input = domain::base64url_encode(header) + "." + payload;
    auto token = input + "." + domain::base64url_encode(domain::hmac_sha256(secret, input));
    auto r = verify_jwt(token, secret, 10);
    EXPECT_FALSE(r.has_value()) << header;
  }
  // 5000 nested brackets exercise the depth check that runs before parsing.
  auto deep = domain::base64url_encode(std::string(5000, '[') + std::string(5000, ']'));
  EXPECT_FALSE(verify_jwt(deep + "." + payload + ".", secret, 10).has_value());

  // A 32-byte signature is 43 characters whose last one carries 2 unused bits; setting them changes the text
  // but not the bytes.
  auto token = sign_jwt({{"sub", "u1"}, {"exp", 5000}}, secret);
  ASSERT_TRUE(verify_jwt(token, secret, 10).has_value());
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  auto last = alphabet.find(token.back());
  auto variant = token;
  // last & ~3 keeps the high bits of the character's index, and the low two become (last + 1) & 3,
  // which always differs from last & 3; for example, index 8 becomes 9.
  variant.back() = alphabet[(last & ~3u) | ((last + 1) & 3u)];
  EXPECT_FALSE(verify_jwt(variant, secret, 10).has_value());
  EXPECT_FALSE(verify_jwt(token + "A", secret, 10).has_value());  // a lone trailing character
}

TEST(Tokens, Base64UrlRoundTripsBinary) {
  // Ten bytes including a NUL and high bytes; the explicit length keeps the embedded zero.
  std::string data("\x00\xff\x10 hello\xfe", 10);
  std::string back;
  ASSERT_TRUE(domain::base64url_decode(domain::base64url_encode(data), back));
  EXPECT_EQ(back, data);
  EXPECT_EQ(domain::numeric_code(6).size(), 6u);
  EXPECT_NE(domain::new_uuid(), domain::new_uuid());
}

}  // namespace
}  // namespace kuvari::local_platform::auth
