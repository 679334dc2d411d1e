// Request bodies and their field readers: every refusal is a 400 (or 413) with a message, never another
// exception (the server would answer 500), and every accepted value keeps the reader's promise.
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "local-platform/domain/local_time.h"
#include "local-platform/http/errors.h"
#include "local-platform/http/json_fields.h"

namespace {

using namespace kuvari::local_platform::http;
using kuvari::Json;

constexpr std::size_t kMaxKeys = 16;

void check(bool ok) {
  if (!ok) std::abort();
}

// Runs one reader; a refusal must be the field's own 400.
template <class F>
void refused_or_checked(F&& read) {
  try {
    read();
  } catch (const ApiError& e) {
    check(e.status == 400 && std::string(e.what()).starts_with("Campo "));
  }
}

bool trimmed(const std::string& s) {
  return s.empty() || (s.find_first_of(" \t\r\n") != 0 && s.find_last_of(" \t\r\n") != s.size() - 1);
}

void check_strings(const Json& o, const char* key) {
  refused_or_checked([&] {
    auto v = opt_string(o, key, "texto", 12);
    if (v) check(v->size() <= 12 && trimmed(*v) && *v == trim(o[key].get<std::string>()));
  });
  refused_or_checked([&] { check(!req_string(o, key, "texto").empty()); });
}

void check_ints(const Json& o, const char* key) {
  struct Range {
    std::int64_t min, max;
  } ranges[] = {{-100, 100}, {0, INT64_MAX}, {INT64_MIN, INT64_MAX}};
  for (auto [min, max] : ranges)
    refused_or_checked([&] {
      auto v = opt_int(o, key, "número", min, max);
      if (!v) return;
      check(*v >= min && *v <= max);
      const auto& j = o[key];
      check(j.is_number_float() ? static_cast<double>(*v) == j.get<double>() : Json(*v) == j);
    });
}

void check_others(const Json& o, const char* key) {
  refused_or_checked([&] {
    auto b = opt_bool(o, key, "opção");
    if (b) check(o[key].is_boolean() && *b == o[key].get<bool>());
  });
  // The stored form of an instant must read back as itself, year included.
  refused_or_checked([&] {
    auto v = opt_instant(o, key, "data");
    if (!v) return;
    auto t = kuvari::local_platform::domain::parse_iso(*v);
    check(t.has_value() && kuvari::local_platform::domain::iso_utc(*t) == *v);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Json body;
  try {
    body = parse_object(std::string(reinterpret_cast<const char*>(data), size));
  } catch (const ApiError& e) {
    check((e.status == 400 || e.status == 413) && *e.what() != '\0');
    return 0;
  }
  check(body.is_object());
  std::size_t seen = 0;
  for (const auto& [key, value] : body.items()) {
    if (++seen > kMaxKeys) break;
    check_strings(body, key.c_str());
    check_ints(body, key.c_str());
    check_others(body, key.c_str());
  }
  check_ints(body, "ausente");
  return 0;
}
