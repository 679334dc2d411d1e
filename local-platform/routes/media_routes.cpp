// Image uploads through presigned addresses on this server, serving them, and discarding unsaved ones.
#include <fstream>

#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"
#include "local-platform/routes/context.h"
#include "local-platform/routes/routes.h"

namespace kuvari::local_platform::routes {

using namespace http;

namespace {

// The bytes must really be the announced kind of image.
bool looks_like(const std::string& type, const std::string& b) {
  // Each type is checked against its fixed leading bytes; WebP compares two four-byte tags at
  // offsets 0 and 8, skipping the four between. Any other type returns false.
  if (type == "image/jpeg") return b.size() >= 3 && b.compare(0, 3, "\xFF\xD8\xFF") == 0;
  if (type == "image/png") return b.size() >= 8 && b.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
  if (type == "image/webp") return b.size() >= 12 && b.compare(0, 4, "RIFF") == 0 && b.compare(8, 4, "WEBP") == 0;
  return false;
}

// Drops parameters, so "image/png; charset=x" becomes "image/png"; a missing header yields an
// empty string.
std::string media_type_of(const httplib::Request& req) {
  auto t = req.get_header_value("Content-Type");
  auto semi = t.find(';');
  return trim(semi == std::string::npos ? t : t.substr(0, semi));
}

}  // namespace

// The handlers capture the context and media store by reference, so both must outlive the server.
void register_media_routes(Context& p) {
  auto& media = p.stores().media;
  p.owner_post(R"(/v1/admin/restaurants/([^/]+)/media/presign)",
               [&p, &media](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                 auto body = parse_object(req.body);
                 auto purpose = req_string(body, "purpose", "finalidade", 20);
                 if (purpose != "dish" && purpose != "ingredient" && purpose != "logo")
                   throw bad_request("Finalidade da imagem deve ser dish, ingredient ou logo.");
                 auto type = req_string(body, "content_type", "tipo da imagem", 40);
                 // An empty extension marks an unsupported type; this is the only place the
                 // allowed types are enforced at presign time.
                 auto ext = store::media_extension(type);
                 if (ext.empty()) throw bad_request("Use uma imagem JPEG, PNG ou WebP.");
                 auto filename = opt_string(body, "filename", "nome do arquivo", 255).value_or("");
                 auto up = media.presign(rid, purpose, type, ext, filename);
                 // The client PUTs the bytes to upload_url on this server, then sends storage_key
                 // when saving the record that uses the image.
                 http::reply(res, {{"upload_url", p.base_url() + "/storage/v1/upload?token=" + up.token},
                                   {"storage_key", up.storage_key},
                                   {"read_url", media.url(up.storage_key)},
                                   {"content_type", type},
                                   {"max_bytes", store::kMaxImageBytes},
                                   {"expires_at", domain::iso_utc(up.expires_at)}});
               });

  // Plain put rather than owner_put: the token from the presign reply is what selects the pending
  // upload.
  p.put("/storage/v1/upload", [&media](const httplib::Request& req, httplib::Response& res) {
    auto token = req.get_param_value("token");
    auto pending = media.pending(token);
    if (!pending) throw ApiError(403, "Endereço de upload inválido ou expirado.");
    // Size is checked before type or content, so an oversized body gets 413 without being
    // inspected.
    if (req.body.size() > store::kMaxImageBytes) throw ApiError(413, "A imagem deve ter no máximo 8 MB.");
    // The header type must equal the one announced at presign: presigning image/png and sending
    // image/jpeg gives 400.
    if (media_type_of(req) != pending->content_type) throw bad_request("Tipo da imagem diferente do informado.");
    // The header alone is not trusted; the body's leading bytes must match the same type.
    if (!looks_like(pending->content_type, req.body)) throw bad_request("O arquivo enviado não é uma imagem válida.");
    media.upload(token, req.body);
    res.status = 200;
  });

  p.get(R"(/media/(.+))", [&media](const httplib::Request& req, httplib::Response& res) {
    // The pattern captures everything after "/media/", slashes included, so keys like
    // "r1/dish/x.png" resolve.
    auto key = req.matches[1].str();
    auto type = media.content_type(key);
    // The stored type is checked first, so an unknown key gets 404 before any file is opened; a
    // missing file gives the same 404.
    if (!type) throw not_found("Imagem não encontrada.");
    std::ifstream in(media.file(key), std::ios::binary);
    if (!in) throw not_found("Imagem não encontrada.");
    // The whole file is read into memory; its size is bounded by the upload limit.
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Cached for one day; nosniff keeps browsers on the stored content type.
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_header("X-Content-Type-Options", "nosniff");
    res.set_content(bytes, type->c_str());
  });

  p.owner_del(R"(/v1/admin/restaurants/([^/]+)/media)",
              [&media](const httplib::Request& req, httplib::Response& res, const std::string& rid) {
                auto body = parse_object(req.body);
                // A missing or non-array storage_keys is rejected, but non-string entries inside
                // the array are skipped silently.
                if (!body.contains("storage_keys") || !body["storage_keys"].is_array())
                  throw bad_request("Informe as imagens a remover (storage_keys).");
                std::vector<std::string> keys;
                for (const auto& k : body["storage_keys"])
                  if (k.is_string()) keys.push_back(k.get<std::string>());
                // The reply's count comes from discard_unsaved for this restaurant and the given
                // keys.
                http::reply(res, {{"deleted", media.discard_unsaved(rid, keys)}});
              });
}

}  // namespace kuvari::local_platform::routes
