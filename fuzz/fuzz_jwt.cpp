// Access tokens: nothing but a token we signed verifies, every signed token verifies to its own claims,
// changing one character breaks it, and base64url has exactly one spelling per byte string.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/json_depth.h"
#include "local-platform/auth/jwt.h"
#include "local-platform/domain/tokens.h"

namespace {

using namespace kuvari::local_platform::auth;
using namespace kuvari::local_platform::domain;
using kuvari::Json;

constexpr const char* kSecret = "segredo-de-teste-do-fuzzer";
constexpr std::int64_t kNow = 1'773'000'000;

void check(bool ok) {
  if (!ok) std::abort();
}

void check_base64url(const std::string& bytes) {
  std::string back;
  check(base64url_decode(base64url_encode(bytes), back) && back == bytes);
  // Read as text: whatever decodes must be the one spelling of its bytes.
  if (base64url_decode(bytes, back)) check(base64url_encode(back) == bytes);
}

// Claims taken from the input, with an expiry ahead of now.
void check_signed_round_trip(const std::string& text, std::size_t flip_at) {
  if (kuvari::json_too_deep(text)) return;
  auto claims = Json::parse(text, nullptr, false);
  if (!claims.is_object()) return;
  claims["exp"] = kNow + 60;
  auto token = sign_jwt(claims, kSecret);
  auto back = verify_jwt(token, kSecret, kNow);
  // Compared through their text: JSON has no infinity, so 1e400 travels as null.
  check(back.has_value() && *back == Json::parse(claims.dump()));
  check(!verify_jwt(token, kSecret, kNow + 60).has_value());
  check(!verify_jwt(token, "outro-segredo", kNow).has_value());
  auto tampered = token;
  char& c = tampered[flip_at % tampered.size()];
  c = c == 'A' ? 'B' : 'A';
  check(!verify_jwt(tampered, kSecret, kNow).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  check_base64url(text);
  // Without the secret no input can be a valid token.
  check(!verify_jwt(text, kSecret, kNow).has_value());
  check_signed_round_trip(text, size);
  return 0;
}
