// Image uploads through presigned addresses on this server, serving them, and discarding unsaved ones.
#include <fmt/format.h>

#include <filesystem>
#include <fstream>

#include "local-platform/auth/tokens.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/http/server.h"
#include "local-platform/routes/media_store.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxImage = 8 * 1024 * 1024;
constexpr std::int64_t kUploadWindowMs = 15 * 60 * 1000;

// The bytes must really be the announced kind of image.
bool looks_like(const std::string& type, const std::string& b) {
  if (type == "image/jpeg") return b.size() >= 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0;
  if (type == "image/png") return b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
  if (type == "image/webp") return b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0;
  return false;
}

std::string media_type_of(const httplib::Request& req) {
  auto t = req.get_header_value("Content-Type");
  auto semi = t.find(';');
  return trim(semi == std::string::npos ? t : t.substr(0, semi));
}

}  // namespace

void register_media_routes(Platform& p) {
  p.post(R"(/v1/admin/restaurants/([^/]+)/media/presign)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    auto purpose = req_string(body, "purpose", "finalidade", 20);
    if (purpose != "dish" && purpose != "ingredient" && purpose != "logo")
      throw bad_request("Finalidade da imagem deve ser dish, ingredient ou logo.");
    auto type = req_string(body, "content_type", "tipo da imagem", 40);
    auto ext = media_extension(type);
    if (ext.empty()) throw bad_request("Use uma imagem JPEG, PNG ou WebP.");
    auto filename = opt_string(body, "filename", "nome do arquivo", 255).value_or("");
    reap_unused_media(p);
    auto key = fmt::format("{}/{}/{}.{}", rid, purpose, auth::new_uuid(), ext);
    auto token = auth::random_token(32);
    auto now = p.now();
    auto expires = domain::epoch_ms(now) + kUploadWindowMs;
    {
      std::lock_guard lock(p.db().mutex());
      p.db().run(
          "INSERT INTO media (storage_key, restaurant_id, purpose, content_type, filename, upload_token_hash, "
          "expires_ms, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          key, rid, purpose, type, filename, auth::sha256_hex(token), expires, domain::iso_utc(now));
    }
    Platform::reply(res, {{"upload_url", p.base_url() + "/storage/v1/upload?token=" + token},
                          {"storage_key", key},
                          {"read_url", media_url(p, key)},
                          {"content_type", type},
                          {"max_bytes", kMaxImage},
                          {"expires_at", domain::iso_utc(now + std::chrono::milliseconds(kUploadWindowMs))}});
  });

  p.put("/storage/v1/upload", [&p](const httplib::Request& req, httplib::Response& res) {
    auto token = req.get_param_value("token");
    std::string key, type;
    {
      std::lock_guard lock(p.db().mutex());
      auto s = p.db().prepare(
          "SELECT storage_key, content_type FROM media WHERE upload_token_hash = ? AND expires_ms > ? AND uploaded = "
          "0");
      s.bind_all(auth::sha256_hex(token), domain::epoch_ms(p.now()));
      if (token.empty() || !s.step()) throw ApiError(403, "Endereço de upload inválido ou expirado.");
      key = s.text(0);
      type = s.text(1);
    }
    if (req.body.size() > kMaxImage) throw ApiError(413, "A imagem deve ter no máximo 8 MB.");
    if (media_type_of(req) != type) throw bad_request("Tipo da imagem diferente do informado.");
    if (!looks_like(type, req.body)) throw bad_request("O arquivo enviado não é uma imagem válida.");
    write_media_file(p, key, req.body);
    {
      std::lock_guard lock(p.db().mutex());
      p.db().run("UPDATE media SET uploaded = 1, size = ? WHERE storage_key = ?",
                 static_cast<std::int64_t>(req.body.size()), key);
    }
    res.status = 200;
  });

  p.get(R"(/media/(.+))", [&p](const httplib::Request& req, httplib::Response& res) {
    auto key = req.matches[1].str();
    std::string type;
    {
      std::lock_guard lock(p.db().mutex());
      auto s = p.db().prepare("SELECT content_type FROM media WHERE storage_key = ? AND uploaded = 1");
      s.bind_all(key);
      if (!s.step()) throw not_found("Imagem não encontrada.");
      type = s.text(0);
    }
    std::ifstream in(p.config().data_dir / "media" / key, std::ios::binary);
    if (!in) throw not_found("Imagem não encontrada.");
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(bytes, type.c_str());
  });

  p.del(R"(/v1/admin/restaurants/([^/]+)/media)", [&p](const httplib::Request& req, httplib::Response& res) {
    auto rid = req.matches[1].str();
    p.require_restaurant(req, rid);
    auto body = parse_object(req.body);
    if (!body.contains("storage_keys") || !body["storage_keys"].is_array())
      throw bad_request("Informe as imagens a remover (storage_keys).");
    int deleted = 0;
    for (const auto& k : body["storage_keys"]) {
      if (!k.is_string()) continue;
      bool mine = false;
      {
        std::lock_guard lock(p.db().mutex());
        auto s = p.db().prepare("SELECT 1 FROM media WHERE storage_key = ? AND restaurant_id = ? AND attached = 0");
        s.bind_all(k.get<std::string>(), rid);
        mine = s.step();
      }
      if (!mine) continue;  // saved images and other restaurants' files stay
      release_media(p, k.get<std::string>());
      ++deleted;
    }
    Platform::reply(res, {{"deleted", deleted}});
  });
}

}  // namespace kuvari::local_platform::routes
