/*
 * Keeps uploaded images as files under dir_ with one media row each; the row's uploaded column
 * moves from waiting to writing to stored. presign issues a key and a token, keeping only the
 * token's hash with a 15-minute expiry. upload redeems the token once, reserving the size before
 * writing the file outside the lock, and attach hands a stored image to one owner record. release
 * removes the row and the file. reap_unused runs at each presign and releases uploads that were
 * never finished and stored images still unattached a day after their window.
 */
#include "local-platform/store/media_store.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>

#include "base/file_io.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/domain/tokens.h"
#include "local-platform/store/errors.h"

namespace kuvari::local_platform::store {

namespace fs = std::filesystem;

namespace {
constexpr std::int64_t kUploadWindowMs = 15 * 60 * 1000;
// An uploaded image waits this long after its upload window for the record that uses it to be saved.
constexpr std::int64_t kUnsavedLifetimeMs = 24LL * 3600 * 1000;
// Upload states: waiting for its bytes, being written, stored.
constexpr int kWaiting = 0, kStored = 1, kWriting = 2;
const char* const kBadUpload = "Endereço de upload inválido ou expirado.";

}  // namespace

std::string media_extension(const std::string& type) {
  if (type == "image/jpeg") return "jpg";
  if (type == "image/png") return "png";
  if (type == "image/webp") return "webp";
  return "";
}

// Counts every row whose uploaded state is not waiting, so an upload still being written already
// counts against the quota; COALESCE gives 0 when the owner has no images.
std::int64_t MediaStore::used_bytes(const std::string& rid) {
  auto r = db_.read();
  // The owner pays for the images of every restaurant they have: opening more restaurants adds no room.
  auto s = r.prepare(
      "SELECT COALESCE(SUM(m.size), 0) FROM media m JOIN restaurants r ON r.id = m.restaurant_id "
      "WHERE r.owner_id = (SELECT owner_id FROM restaurants WHERE id = ?) AND m.uploaded <> 0");
  s.bind_all(rid);
  s.step();
  return s.integer(0);
}

// Shows the quota in whole MB: the default of 200 × 1024 × 1024 bytes reads as 200, and integer
// division drops any remainder.
std::string MediaStore::quota_message() const {
  return fmt::format("A conta atingiu o limite de {} MB de imagens. Remova fotos que não usa mais e tente novamente.",
                     quota_bytes_ / (1024 * 1024));
}

Presigned MediaStore::presign(const std::string& rid, const std::string& purpose, const std::string& type,
                              const std::string& ext, const std::string& filename) {
  // Reaping first frees the space held by abandoned uploads before the quota is checked.
  reap_unused();
  // Refuses only once usage has reached the quota; the size of the coming upload is checked later,
  // in upload.
  if (used_bytes(rid) >= quota_bytes_) throw OverQuota(quota_message());
  auto now = clock_();
  Presigned out{fmt::format("{}/{}/{}.{}", rid, purpose, domain::new_uuid(), ext), domain::random_token(32),
                now + std::chrono::milliseconds(kUploadWindowMs)};
  std::lock_guard lock(db_.mutex());
  // Only the token's SHA-256 hash is stored; the raw token is returned to the caller alone.
  db_.run(
      "INSERT INTO media (storage_key, restaurant_id, purpose, content_type, filename, upload_token_hash, "
      "expires_ms, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
      out.storage_key, rid, purpose, type, filename, domain::sha256_hex(out.token), domain::epoch_ms(out.expires_at),
      domain::iso_utc(now));
  return out;
}

std::optional<PendingUpload> MediaStore::pending(const std::string& token) {
  if (token.empty()) return std::nullopt;
  auto r = db_.read();
  auto s = r.prepare(
      "SELECT storage_key, content_type FROM media WHERE upload_token_hash = ? AND expires_ms > ? AND uploaded = 0");
  s.bind_all(domain::sha256_hex(token), domain::epoch_ms(clock_()));
  if (!s.step()) return std::nullopt;
  return PendingUpload{s.text(0), s.text(1)};
}

void MediaStore::upload(const std::string& token, const std::string& bytes) {
  auto size = static_cast<std::int64_t>(bytes.size());
  std::string key;
  {
    // Claiming the token and reserving its bytes is one step: a second use or a concurrent one finds it spent.
    std::lock_guard lock(db_.mutex());
    Transaction tx(db_);
    auto s = db_.prepare(
        "SELECT storage_key, restaurant_id FROM media WHERE upload_token_hash = ? AND expires_ms > ? AND uploaded = 0");
    s.bind_all(domain::sha256_hex(token), domain::epoch_ms(clock_()));
    if (token.empty() || !s.step()) throw Forbidden(kBadUpload);
    key = s.text(0);
    // Example: a 200 MB quota with 199 MB used and a 2 MB upload gives 201 MB, which is refused
    // before anything is written.
    if (used_bytes(s.text(1)) + size > quota_bytes_) throw OverQuota(quota_message());
    // The writing state with its size makes the bytes count in used_bytes while the file is
    // written outside the lock. It also takes the row out of the uploaded = 0 match, so the token
    // cannot be redeemed again.
    db_.run("UPDATE media SET uploaded = ?, size = ? WHERE storage_key = ?", kWriting, size, key);
    tx.commit();
  }
  try {
    write_file(key, bytes);
  } catch (...) {
    std::lock_guard lock(db_.mutex());
    // A failed write puts the row back to waiting with no size, which frees the reservation; the
    // token works again until its window closes.
    db_.run("UPDATE media SET uploaded = ?, size = NULL WHERE storage_key = ?", kWaiting, key);
    throw;
  }
  std::lock_guard lock(db_.mutex());
  // Only from here on is the image served by content_type and accepted by attach.
  db_.run("UPDATE media SET uploaded = ? WHERE storage_key = ?", kStored, key);
}

std::optional<std::string> MediaStore::content_type(const std::string& key) {
  auto r = db_.read();
  auto s = r.prepare("SELECT content_type FROM media WHERE storage_key = ? AND uploaded = 1");
  s.bind_all(key);
  if (!s.step()) return std::nullopt;
  return s.text(0);
}

std::string MediaStore::attach(const std::string& rid, const std::string& key, const std::string& owner) {
  std::lock_guard lock(db_.mutex());
  auto s = db_.prepare("SELECT uploaded, attached_to FROM media WHERE storage_key = ? AND restaurant_id = ?");
  s.bind_all(key, rid);
  if (!s.step() || s.integer(0) != kStored) throw Invalid("Imagem não encontrada. Envie a foto novamente.");
  // An image already owned by this same owner attaches again without error, so saving a dish again
  // with the same uploads succeeds.
  if (!s.is_null(1) && s.text(1) != owner)
    throw Conflict("Esta imagem já é usada em outro cadastro. Envie a foto novamente.");
  db_.run("UPDATE media SET attached = 1, attached_to = ? WHERE storage_key = ?", owner, key);
  return url(key);
}

void MediaStore::release(const std::string& key) {
  if (key.empty()) return;
  {
    std::lock_guard lock(db_.mutex());
    db_.run("DELETE FROM media WHERE storage_key = ?", key);
  }
  std::error_code ec;
  // The row is deleted first; a missing or unremovable file is ignored because the error goes into
  // ec instead of being thrown.
  fs::remove(file(key), ec);
}

int MediaStore::discard_unsaved(const std::string& rid, const std::vector<std::string>& keys) {
  int deleted = 0;
  for (const auto& k : keys) {
    bool mine = false;
    {
      auto r = db_.read();
      auto s = r.prepare("SELECT 1 FROM media WHERE storage_key = ? AND restaurant_id = ? AND attached = 0");
      s.bind_all(k, rid);
      mine = s.step();
    }
    if (!mine) continue;  // saved images and other restaurants' files stay
    release(k);
    ++deleted;
  }
  return deleted;
}

int MediaStore::reap_unused() {
  auto now = domain::epoch_ms(clock_());
  std::vector<std::string> keys;
  {
    std::lock_guard lock(db_.mutex());
    // Upload windows that closed without bytes, and writes that never finished.
    auto open = db_.prepare("SELECT storage_key FROM media WHERE uploaded <> ? AND expires_ms <= ?");
    open.bind_all(kStored, now);
    while (open.step()) keys.push_back(open.text(0));
    // A stored image that is still unattached is kept for kUnsavedLifetimeMs past expires_ms.
    // Example: presigned at T, its window closes at T+15 min and it is reaped from T+15 min+24 h
    // on. For store_new rows expires_ms is the time of storing, so the day counts from then.
    auto s = db_.prepare("SELECT storage_key FROM media WHERE uploaded = ? AND attached = 0 AND expires_ms <= ?");
    s.bind_all(kStored, now - kUnsavedLifetimeMs);
    while (s.step()) keys.push_back(s.text(0));
  }
  // Released after the lock is dropped, since release takes it itself; the count covers both kinds
  // of row.
  for (const auto& k : keys) release(k);
  return static_cast<int>(keys.size());
}

void MediaStore::write_file(const std::string& key, const std::string& bytes) {
  auto path = file(key);
  fs::create_directories(path.parent_path());
  // replace_file_errno reports an errno value: a full disk or an exhausted disk quota becomes
  // DiskFull and any other failure a runtime_error. The file is written with mode 0600.
  if (int error = replace_file_errno(path, bytes, 0600)) {
    if (error == ENOSPC || error == EDQUOT) throw DiskFull("could not write " + path.string());
    throw std::runtime_error("could not write " + path.string());
  }
}

std::string MediaStore::store_new(const std::string& rid, const std::string& purpose, const std::string& type,
                                  const std::string& bytes) {
  // The extension comes from media_extension, which is empty for any type other than the three
  // image types.
  auto key = fmt::format("{}/{}/{}.{}", rid, purpose, domain::new_uuid(), media_extension(type));
  write_file(key, bytes);
  auto now = clock_();
  std::lock_guard lock(db_.mutex());
  // The row is created already stored, with its size and no upload token, so it skips the upload
  // window; it counts toward the quota at once and is reaped if no record attaches it within a
  // day.
  db_.run(
      "INSERT INTO media (storage_key, restaurant_id, purpose, content_type, filename, upload_token_hash, "
      "expires_ms, created_at, uploaded, size) VALUES (?, ?, ?, ?, '', '', ?, ?, 1, ?)",
      key, rid, purpose, type, domain::epoch_ms(now), domain::iso_utc(now), static_cast<std::int64_t>(bytes.size()));
  return key;
}

}  // namespace kuvari::local_platform::store
