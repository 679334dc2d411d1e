#include "local-platform/routes/media_store.h"

#include <filesystem>

#include "local-platform/http/errors.h"
#include "local-platform/http/server.h"

namespace kuvari::local_platform::routes {

std::string media_url(Platform& p, const std::string& key) {
  return p.base_url() + "/media/" + key;
}

std::string attach_media(Platform& p, const std::string& rid, const std::string& key) {
  auto& db = p.db();
  std::lock_guard lock(db.mutex());
  auto s = db.prepare("SELECT uploaded FROM media WHERE storage_key = ? AND restaurant_id = ?");
  s.bind_all(key, rid);
  if (!s.step() || s.integer(0) == 0) throw http::bad_request("Imagem não encontrada. Envie a foto novamente.");
  db.run("UPDATE media SET attached = 1 WHERE storage_key = ?", key);
  return media_url(p, key);
}

void release_media(Platform& p, const std::string& key) {
  if (key.empty()) return;
  {
    std::lock_guard lock(p.db().mutex());
    p.db().run("DELETE FROM media WHERE storage_key = ?", key);
  }
  std::error_code ec;
  std::filesystem::remove(p.config().data_dir / "media" / key, ec);
}

}  // namespace kuvari::local_platform::routes
