/*
 * Builds random values and digests on top of OpenSSL: raw bytes, UUIDs, URL-safe tokens, numeric
 * codes, SHA-256 and HMAC-SHA-256. It also has a length-independent comparison and unpadded
 * base64url. Every random value comes from random_bytes, which throws instead of returning weak
 * output.
 */
#include "local-platform/domain/tokens.h"

#include <fmt/format.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <stdexcept>

namespace kuvari::local_platform::domain {

std::string random_bytes(std::size_t n) {
  std::string out(n, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(n)) != 1)
    throw std::runtime_error("random generator failed");
  return out;
}

std::string new_uuid() {
  auto b = random_bytes(16);
  // Sets the version nibble to 4 and the top two bits of byte 8 to 10, as RFC 4122 requires for
  // random UUIDs. Hyphens go before bytes 4, 6, 8 and 10, giving the 8-4-4-4-12 layout.
  b[6] = static_cast<char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<char>((b[8] & 0x3f) | 0x80);
  std::string hex;
  for (std::size_t i = 0; i < 16; ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) hex += '-';
    hex += fmt::format("{:02x}", static_cast<unsigned char>(b[i]));
  }
  return hex;
}

std::string random_token(std::size_t bytes) {
  // 32 bytes give 43 characters, since no padding is added.
  return base64url_encode(random_bytes(bytes));
}

std::string numeric_code(int digits) {
  std::string out;
  while (static_cast<int>(out.size()) < digits) {
    auto b = static_cast<unsigned char>(random_bytes(1)[0]);
    // 250 is the largest multiple of 10 not above 256. Bytes 250-255 are redrawn, so each digit
    // gets exactly 25 of the 250 accepted values. A digits value of 0 or less returns "".
    if (b < 250) out += static_cast<char>('0' + b % 10);  // no modulo bias
  }
  return out;
}

std::string sha256_hex(std::string_view data) {
  unsigned char md[SHA256_DIGEST_LENGTH];
  SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), md);
  std::string hex;
  for (unsigned char c : md) hex += fmt::format("{:02x}", c);
  return hex;
}

std::string hmac_sha256(std::string_view key, std::string_view data) {
  unsigned char md[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), md, &len);
  // Returns the raw 32-byte digest, not hex; encode it before putting it in text.
  return std::string(reinterpret_cast<char*>(md), len);
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  // Only the length check can end early; equal-length inputs are compared in time that does not
  // depend on where they differ.
  return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
}

// Emits 6 bits whenever at least 6 are buffered and pads the last partial group with zero bits.
// One byte gives 2 characters, two give 3, three give 4.
std::string base64url_encode(std::string_view data) {
  std::string out;
  std::uint32_t buf = 0;
  int bits = 0;
  for (unsigned char c : data) {
    buf = (buf << 8) | c;
    bits += 8;
    while (bits >= 6) {
      bits -= 6;
      out += kAlphabet[(buf >> bits) & 0x3f];
    }
  }
  if (bits > 0) out += kAlphabet[(buf << (6 - bits)) & 0x3f];
  return out;
}

// Rejects any character outside the alphabet, including '=' padding. `out` is cleared first and
// may hold partial bytes when false is returned.
bool base64url_decode(std::string_view text, std::string& out) {
  out.clear();
  std::uint32_t buf = 0;
  int bits = 0;
  for (char c : text) {
    int v;
    if (c >= 'A' && c <= 'Z')
      v = c - 'A';
    else if (c >= 'a' && c <= 'z')
      v = c - 'a' + 26;
    else if (c >= '0' && c <= '9')
      v = c - '0' + 52;
    else if (c == '-')
      v = 62;
    else if (c == '_')
      v = 63;
    else
      return false;
    buf = (buf << 6) | static_cast<std::uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((buf >> bits) & 0xff);
    }
  }
  // Canonical text only: one character left over cannot hold a byte, and unused bits must be zero, so each
  // byte string has exactly one spelling.
  return bits < 6 && (buf & ((1u << bits) - 1)) == 0;
}

}  // namespace kuvari::local_platform::domain
