#pragma once
// Argon2id password hashes (libsodium's encoded form).
#include <chrono>
#include <optional>
#include <string>

namespace kuvari::local_platform::auth {

enum class HashCost { interactive, minimal };  // minimal: tests only

// Each argon2id run takes its memory cost (64 MiB interactive), so only this many run at once.
inline constexpr int kConcurrentHashes = 2;
// How long a request waits for a free hash slot before it is answered 503 (a worker is never held longer).
inline constexpr std::chrono::milliseconds kHashWait{300};

// Both throw AuthError 503 (Retry-After 1) when no hash slot frees within kHashWait.
std::string hash_password(const std::string& password, HashCost cost);
bool verify_password(const std::string& encoded, const std::string& password);

// One of the hash slots, held while it lives.
class HashSlot {
 public:
  static std::optional<HashSlot> try_take(std::chrono::milliseconds wait);
  HashSlot(HashSlot&& other) noexcept : held_(other.held_) { other.held_ = false; }
  HashSlot& operator=(HashSlot&&) = delete;
  ~HashSlot();

 private:
  HashSlot() = default;
  bool held_ = true;
};

}  // namespace kuvari::local_platform::auth
