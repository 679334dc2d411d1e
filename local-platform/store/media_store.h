#pragma once
// Uploaded images: presigned uploads, the files, which saved record owns each one, and reaping unused ones.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "local-platform/domain/clock.h"
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

inline constexpr std::size_t kMaxImageBytes = 8 * 1024 * 1024;
inline constexpr std::int64_t kDefaultMediaQuotaBytes = 200LL * 1024 * 1024;

struct Presigned {
  std::string storage_key, token;
  domain::TimePoint expires_at;
};

struct PendingUpload {
  std::string storage_key, content_type;
};

class MediaStore {
 public:
  MediaStore(Db& db, domain::Clock clock, std::filesystem::path dir, std::int64_t quota_bytes)
      : db_(db), clock_(std::move(clock)), dir_(std::move(dir)), quota_bytes_(quota_bytes) {}

  // Addresses of images start here; known once the server has bound its port.
  void set_base_url(std::string url) { base_url_ = std::move(url); }
  std::string url(const std::string& storage_key) const { return base_url_ + "/media/" + storage_key; }
  std::filesystem::path file(const std::string& storage_key) const { return dir_ / storage_key; }

  // An upload window of 15 minutes for one image; refused when the restaurant is over its quota.
  Presigned presign(const std::string& restaurant_id, const std::string& purpose, const std::string& content_type,
                    const std::string& extension, const std::string& filename);
  // The upload a token opens, while it is still open.
  std::optional<PendingUpload> pending(const std::string& token);
  // Stores the bytes of an upload; a token uploads once, and the restaurant's quota holds.
  void upload(const std::string& token, const std::string& bytes);
  // Content type of an uploaded image.
  std::optional<std::string> content_type(const std::string& storage_key);

  // Gives an uploaded image of the restaurant to one saved record (e.g. "dish:ID"); returns its address.
  // An image that another record owns is refused.
  std::string attach(const std::string& restaurant_id, const std::string& storage_key, const std::string& owner);
  // Deletes the image's bytes and record.
  void release(const std::string& storage_key);
  // Deletes the restaurant's images that no saved record owns; returns how many.
  int discard_unsaved(const std::string& restaurant_id, const std::vector<std::string>& storage_keys);
  // Stores an image of the restaurant as an upload that no record owns yet; returns its key.
  std::string store_new(const std::string& restaurant_id, const std::string& purpose, const std::string& content_type,
                        const std::string& bytes);
  // Forgets upload addresses that were never used and deletes images that no saved record took in time.
  int reap_unused();

 private:
  void write_file(const std::string& storage_key, const std::string& bytes);
  // Image bytes of every restaurant of this restaurant's owner.
  std::int64_t used_bytes(const std::string& restaurant_id);
  std::string quota_message() const;

  Db& db_;
  domain::Clock clock_;
  std::filesystem::path dir_;
  std::int64_t quota_bytes_;
  std::string base_url_;
};

// "jpg", "png" or "webp"; empty for any other type.
std::string media_extension(const std::string& content_type);

}  // namespace kuvari::local_platform::store
