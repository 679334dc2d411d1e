#pragma once
// Which page origins may call the server from a browser, and the headers they may send.
#include <string>
#include <vector>

namespace kuvari::local_platform::http {

inline constexpr const char* kAllowedHeaders =
    "Authorization, Content-Type, X-Correlation-ID, apikey, x-client-info, x-supabase-api-version";
inline constexpr const char* kExposedHeaders = "X-Correlation-ID, X-Supabase-Api-Version";
inline constexpr const char* kAllowedMethods = "GET, POST, PUT, PATCH, DELETE, OPTIONS";

class CorsPolicy {
 public:
  explicit CorsPolicy(std::vector<std::string> origins) : origins_(std::move(origins)) {}
  bool allows(const std::string& origin) const;
  void add(const std::string& origin) { origins_.push_back(origin); }
  const std::vector<std::string>& origins() const { return origins_; }

 private:
  std::vector<std::string> origins_;
};

// The app's own origins; the server adds its own address.
std::vector<std::string> default_origins();

}  // namespace kuvari::local_platform::http
