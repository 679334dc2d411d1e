/*
 * Stores uploaded image bytes as files under the data directory's "media" folder and tracks each
 * image in the media table with flags for uploaded and attached. An image goes from upload to
 * attach_media, which marks it in use when a record is saved, and release_media removes both the
 * row and the file. reap_unused_media clears presigned rows whose upload window passed and
 * releases uploaded images left unattached for a day after their expiry. Table access holds the
 * database mutex, while file removal happens after that lock is dropped.
 */
#include "local-platform/routes/media_store.h"

#include <fmt/format.h>

#include <filesystem>
#include <fstream>
#include <vector>

#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/server.h"

namespace kuvari::local_platform::routes {

namespace {
// An uploaded image waits this long after its upload window for the record that uses it to be saved.
constexpr std::int64_t kUnsavedLifetimeMs = 24LL * 3600 * 1000;
}  // namespace

// Built by appending "/media/" and the key to the server's base URL, which is the path the GET
// media route serves.
std::string media_url(Platform& p, const std::string& key) {
  return p.base_url() + "/media/" + key;
}

std::string attach_media(Platform& p, const std::string& rid, const std::string& key) {
  auto& db = p.db();
  std::lock_guard lock(db.mutex());
  auto s = db.prepare("SELECT uploaded FROM media WHERE storage_key = ? AND restaurant_id = ?");
  s.bind_all(key, rid);
  // No row means the key is unknown or belongs to another restaurant; a row with uploaded 0 is a
  // presigned address that never received bytes. Both cases give the same 400.
  if (!s.step() || s.integer(0) == 0) throw http::bad_request("Imagem não encontrada. Envie a foto novamente.");
  // Matching on the key alone is enough because the check above, under the same lock, already tied
  // it to this restaurant.
  db.run("UPDATE media SET attached = 1 WHERE storage_key = ?", key);
  return media_url(p, key);
}

void release_media(Platform& p, const std::string& key) {
  // An empty key, such as a record without an image, is a no-op.
  if (key.empty()) return;
  {
    std::lock_guard lock(p.db().mutex());
    p.db().run("DELETE FROM media WHERE storage_key = ?", key);
  }
  std::error_code ec;
  // The error_code overload makes a missing file no error, so a row without a file is still
  // released.
  std::filesystem::remove(p.config().data_dir / "media" / key, ec);
}

}  // namespace kuvari::local_platform::routes

namespace kuvari::local_platform::routes {

int reap_unused_media(Platform& p) {
  auto now = domain::epoch_ms(p.now());
  std::vector<std::string> keys;
  {
    std::lock_guard lock(p.db().mutex());
    // Presigned addresses that never got bytes are dropped as soon as their expiry passes; only
    // the row exists for them, so no file is touched.
    p.db().run("DELETE FROM media WHERE uploaded = 0 AND expires_ms <= ?", now);
    auto s = p.db().prepare("SELECT storage_key FROM media WHERE uploaded = 1 AND attached = 0 AND expires_ms <= ?");
    // Uploaded but unattached images get 24 hours past expires_ms: with now at 1,000,000,000 ms
    // the bound is 913,600,000, so an image expiring at 900,000,000 is reaped.
    s.bind_all(now - kUnsavedLifetimeMs);
    while (s.step()) keys.push_back(s.text(0));
  }
  // Released after the lock is dropped because release_media takes the same mutex itself.
  for (const auto& k : keys) release_media(p, k);
  // Counts only released images, not the dropped presigned rows.
  return static_cast<int>(keys.size());
}

}  // namespace kuvari::local_platform::routes

namespace kuvari::local_platform::routes {

std::string media_extension(const std::string& type) {
  if (type == "image/jpeg") return "jpg";
  if (type == "image/png") return "png";
  if (type == "image/webp") return "webp";
  return "";
}

void write_media_file(Platform& p, const std::string& key, const std::string& bytes) {
  namespace fs = std::filesystem;
  auto path = p.config().data_dir / "media" / key;
  fs::create_directories(path.parent_path());
  auto tmp = path;
  tmp += ".part";
  bool ok = false;
  {
    // The stream is closed at the end of this block, before the rename below.
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    ok = static_cast<bool>(out);
  }
  std::error_code ec;
  // Writing to a ".part" file and renaming it means the final path only ever holds a complete
  // image.
  if (ok) fs::rename(tmp, path, ec);
  if (!ok || ec) {
    fs::remove(tmp, ec);
    throw std::runtime_error("could not write " + path.string());
  }
}

std::string store_new_media(Platform& p, const std::string& rid, const std::string& purpose, const std::string& type,
                            const std::string& bytes) {
  // The key looks like "<restaurant>/<purpose>/<uuid>.png"; the folders come from
  // create_directories in write_media_file.
  auto key = fmt::format("{}/{}/{}.{}", rid, purpose, auth::new_uuid(), media_extension(type));
  // The file is written before the row is inserted, so a failed write throws with no row added.
  write_media_file(p, key, bytes);
  auto now = p.now();
  std::lock_guard lock(p.db().mutex());
  // Inserted already uploaded, with empty filename and token hash and expires_ms set to now, so
  // the reaper's 24-hour wait for an attach starts at this moment.
  p.db().run(
      "INSERT INTO media (storage_key, restaurant_id, purpose, content_type, filename, upload_token_hash, "
      "expires_ms, created_at, uploaded, size) VALUES (?, ?, ?, ?, '', '', ?, ?, 1, ?)",
      key, rid, purpose, type, domain::epoch_ms(now), domain::iso_utc(now), static_cast<std::int64_t>(bytes.size()));
  return key;
}

}  // namespace kuvari::local_platform::routes
