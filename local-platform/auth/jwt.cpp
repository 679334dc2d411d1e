/*
 * Builds and checks compact HS256 tokens: sign_jwt joins the base64url header and claims with dots
 * and appends their HMAC-SHA256 under the secret. verify_jwt splits the text and decodes every
 * part. It then checks the algorithm and the signature over the text as received, and only after
 * that reads the claims and their expiry.
 */
#include "local-platform/auth/jwt.h"

#include "base/json_depth.h"
#include "local-platform/domain/tokens.h"

namespace kuvari::local_platform::auth {

std::string sign_jwt(const Json& claims, const std::string& secret) {
  Json header = {{"alg", "HS256"}, {"typ", "JWT"}};
  std::string input = domain::base64url_encode(header.dump()) + "." + domain::base64url_encode(claims.dump());
  return input + "." + domain::base64url_encode(domain::hmac_sha256(secret, input));
}

Result<Json> verify_jwt(const std::string& token, const std::string& secret, std::int64_t now_seconds) {
  auto first = token.find('.');
  auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
  // A token needs exactly two dots; one dot, or three or more, is malformed.
  if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return fail("malformed");
  std::string header_raw, payload_raw, signature;
  if (!domain::base64url_decode(token.substr(0, first), header_raw) ||
      !domain::base64url_decode(token.substr(first + 1, second - first - 1), payload_raw) ||
      !domain::base64url_decode(token.substr(second + 1), signature))
    return fail("malformed");
  // Nesting depth is checked before parsing. Parsing with exceptions off yields a non-object on
  // bad text, which the next checks refuse.
  if (json_too_deep(header_raw) || json_too_deep(payload_raw)) return fail("malformed");
  auto header = Json::parse(header_raw, nullptr, false);
  if (!header.is_object() || !header.contains("alg") || header["alg"] != "HS256") return fail("algorithm");
  // The signature is compared in constant time against the HMAC of the first two parts as sent,
  // before the payload is parsed.
  if (!domain::constant_time_equal(signature, domain::hmac_sha256(secret, token.substr(0, second))))
    return fail("signature");
  auto claims = Json::parse(payload_raw, nullptr, false);
  if (!claims.is_object() || !claims.contains("exp") || !claims["exp"].is_number_integer()) return fail("claims");
  // An expiry equal to now already counts as expired.
  if (claims["exp"].get<std::int64_t>() <= now_seconds) return fail("expired");
  return claims;
}

}  // namespace kuvari::local_platform::auth
