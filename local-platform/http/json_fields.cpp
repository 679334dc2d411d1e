/*
 * Turns a request body into a JSON object and reads typed fields from it. Every wrong shape
 * becomes a 400, or a 413 for size, and the message carries the field's label. All readers treat a
 * missing key and a JSON null alike as absent, so each req_ reader is its opt_ reader with absence
 * made an error.
 */
#include "local-platform/http/json_fields.h"

#include <fmt/format.h>

#include <climits>
#include <cmath>

#include "base/json_depth.h"
#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"

namespace kuvari::local_platform::http {

Json parse_object(const std::string& body) {
  // The size is checked before trimming or parsing, so an oversized body is never parsed.
  if (body.size() > kMaxJsonBody) throw ApiError(413, kTooLarge);
  if (trim(body).empty()) return Json::object();
  if (json_too_deep(body)) throw bad_request(kTooDeep);
  // With exceptions off, the parser returns a discarded value on bad text instead of throwing;
  // arrays and scalars are refused the same way.
  auto j = Json::parse(body, nullptr, false);
  if (j.is_discarded() || !j.is_object()) throw bad_request("Corpo da requisição inválido: envie um objeto JSON.");
  return j;
}

namespace {
// Being noreturn lets callers such as opt_int leave a branch without setting their result.
[[noreturn]] void invalid(const char* label) {
  throw bad_request(fmt::format("Campo {} inválido.", label));
}
}  // namespace

std::optional<std::string> opt_string(const Json& o, const char* key, const char* label, std::size_t max_len) {
  if (!o.contains(key) || o[key].is_null()) return std::nullopt;
  if (!o[key].is_string()) invalid(label);
  // The length limit applies after trimming, so surrounding blanks never count against it.
  auto v = trim(o[key].get<std::string>());
  if (v.size() > max_len)
    throw bad_request(fmt::format("Campo {} longo demais (máximo {} caracteres).", label, max_len));
  return v;
}

std::string req_string(const Json& o, const char* key, const char* label, std::size_t max_len) {
  auto v = opt_string(o, key, label, max_len);
  // A string that is blank after trimming is reported as missing, not as invalid.
  if (!v || v->empty()) throw bad_request(fmt::format("Campo {} obrigatório.", label));
  return *v;
}

std::optional<std::int64_t> opt_int(const Json& o, const char* key, const char* label, std::int64_t min,
                                    std::int64_t max) {
  if (!o.contains(key) || o[key].is_null()) return std::nullopt;
  const auto& v = o[key];
  std::int64_t n = 0;
  // Every accepted value fits in 64 bits before it is converted; 2^64 or 1e300 are refused, not wrapped.
  constexpr double kLimit = 9007199254740992.0;  // 2^53: beyond it a double no longer holds every integer
  // Non-negative integers are held as unsigned, so 5 takes this branch; 3.0 takes the float branch
  // and becomes 3, while 3.5 is refused.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) invalid(label);
    n = static_cast<std::int64_t>(v.get<std::uint64_t>());
  } else if (v.is_number_integer()) {
    n = v.get<std::int64_t>();
  } else if (v.is_number_float() && std::abs(v.get<double>()) <= kLimit &&
             std::trunc(v.get<double>()) == v.get<double>()) {
    n = static_cast<std::int64_t>(v.get<double>());
  } else {
    invalid(label);
  }
  if (n < min || n > max) invalid(label);
  return n;
}

std::int64_t req_int(const Json& o, const char* key, const char* label, std::int64_t min, std::int64_t max) {
  auto v = opt_int(o, key, label, min, max);
  if (!v) throw bad_request(fmt::format("Campo {} obrigatório.", label));
  return *v;
}

std::optional<bool> opt_bool(const Json& o, const char* key, const char* label) {
  if (!o.contains(key) || o[key].is_null()) return std::nullopt;
  if (!o[key].is_boolean()) invalid(label);
  return o[key].get<bool>();
}

std::optional<std::string> opt_instant(const Json& o, const char* key, const char* label) {
  auto s = opt_string(o, key, label, 64);
  // An empty string reads as no instant rather than as an invalid one.
  if (!s || s->empty()) return std::nullopt;
  auto t = domain::parse_iso(*s);
  if (!t) invalid(label);
  return domain::iso_utc(*t);
}

}  // namespace kuvari::local_platform::http
