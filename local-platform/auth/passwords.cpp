/*
 * Hashes and verifies passwords as libsodium argon2id encoded strings, limiting concurrent runs
 * with a process-wide counting semaphore. Each call first initialises libsodium once, then takes a
 * HashSlot, which holds one semaphore unit until it is destroyed at the end of the call.
 */
#include "local-platform/auth/passwords.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

#include "local-platform/auth/auth_error.h"

namespace kuvari::local_platform::auth {

namespace {

std::counting_semaphore<kConcurrentHashes> hash_slots(kConcurrentHashes);

HashSlot take_slot() {
  auto slot = HashSlot::try_take(kHashWait);
  // A slot that does not free within kHashWait becomes a 503 with Retry-After 1.
  if (!slot) throw AuthError(503, "service_unavailable", "Service temporarily unavailable, try again shortly", 1);
  return std::move(*slot);
}

void ensure_sodium() {
  // The static runs sodium_init once; a failed result is kept, so every later call throws.
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium init failed");
}
}  // namespace

std::optional<HashSlot> HashSlot::try_take(std::chrono::milliseconds wait) {
  if (!hash_slots.try_acquire_for(wait)) return std::nullopt;
  // A new slot starts held, and the move constructor clears the source, so each acquired unit is
  // released once.
  return HashSlot();
}

HashSlot::~HashSlot() {
  if (held_) hash_slots.release();
}

std::string hash_password(const std::string& password, HashCost cost) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  auto slot = take_slot();
  // minimal uses libsodium's smallest limits, interactive its interactive ones.
  auto ops = cost == HashCost::interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
  auto mem = cost == HashCost::interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  // out holds the null-terminated encoded string, which carries the algorithm, parameters and salt
  // that verification reads back.
  return out;
}

bool verify_password(const std::string& encoded, const std::string& password) {
  ensure_sodium();
  auto slot = take_slot();
  return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

}  // namespace kuvari::local_platform::auth
