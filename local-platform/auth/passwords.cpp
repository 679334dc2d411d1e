#include "local-platform/auth/passwords.h"

#include <sodium.h>

#include <semaphore>
#include <stdexcept>

namespace kuvari::local_platform::auth {

namespace {

// Each argon2id run takes its memory cost (64 MiB interactive); at most this many run at once, whatever the load.
constexpr std::ptrdiff_t kConcurrentHashes = 2;
std::counting_semaphore<kConcurrentHashes> hash_slots(kConcurrentHashes);

struct HashSlot {
  HashSlot() { hash_slots.acquire(); }
  ~HashSlot() { hash_slots.release(); }
  HashSlot(const HashSlot&) = delete;
  HashSlot& operator=(const HashSlot&) = delete;
};

void ensure_sodium() {
  static const bool ok = sodium_init() >= 0;
  if (!ok) throw std::runtime_error("libsodium init failed");
}
}  // namespace

std::string hash_password(const std::string& password, HashCost cost) {
  ensure_sodium();
  char out[crypto_pwhash_STRBYTES];
  HashSlot slot;
  auto ops = cost == HashCost::interactive ? crypto_pwhash_OPSLIMIT_INTERACTIVE : crypto_pwhash_OPSLIMIT_MIN;
  auto mem = cost == HashCost::interactive ? crypto_pwhash_MEMLIMIT_INTERACTIVE : crypto_pwhash_MEMLIMIT_MIN;
  if (crypto_pwhash_str_alg(out, password.data(), password.size(), ops, mem, crypto_pwhash_ALG_ARGON2ID13) != 0)
    throw std::runtime_error("password hashing ran out of memory");
  return out;
}

bool verify_password(const std::string& encoded, const std::string& password) {
  ensure_sodium();
  HashSlot slot;
  return crypto_pwhash_str_verify(encoded.c_str(), password.data(), password.size()) == 0;
}

}  // namespace kuvari::local_platform::auth
