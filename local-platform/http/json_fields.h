#pragma once
// Reading request bodies and their fields with Portuguese messages for the operator.
#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "local-platform/domain/text.h"

namespace kuvari::local_platform::http {

inline constexpr std::size_t kMaxJsonBody = 1024 * 1024;

// The body as a JSON object; an empty body reads as {}.
Json parse_object(const std::string& body);

// The readers trim what they read; routes use the same rules.
using domain::digits_of;
using domain::trim;

// Each reader fails with "Campo {label} inválido." (or "… obrigatório.") as a 400.
std::string req_string(const Json& o, const char* key, const char* label, std::size_t max_len = 500);
std::optional<std::string> opt_string(const Json& o, const char* key, const char* label, std::size_t max_len = 500);
std::int64_t req_int(const Json& o, const char* key, const char* label, std::int64_t min, std::int64_t max);
std::optional<std::int64_t> opt_int(const Json& o, const char* key, const char* label, std::int64_t min,
                                    std::int64_t max);
std::optional<bool> opt_bool(const Json& o, const char* key, const char* label);
// A limit instant: null or an ISO date-time; returned in the canonical UTC form.
std::optional<std::string> opt_instant(const Json& o, const char* key, const char* label);

}  // namespace kuvari::local_platform::http
