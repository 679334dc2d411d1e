#pragma once
// The platform with two owners, A (the caller of every fuzzed request) and B, each with a shop: dish,
// order, rider, customer and an unsaved image. B's records carry a marker so that a leak shows in any reply.
// The platform runs in this process on a data folder in memory (/dev/shm where there is one) and answers
// through fuzz/memory_front.h: no socket, no server thread.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/result.h"
#include "fuzz/memory_front.h"
#include "fuzz/route_input.h"
#include "local-platform/platform.h"

namespace kuvari::fuzz {

inline constexpr const char* kSecretMarker = "Segredo-da-Bia";

struct Reply {
  int status = 0;
  Json body;
};

class RouteWorld {
 public:
  RouteWorld();
  ~RouteWorld();
  RouteWorld(const RouteWorld&) = delete;
  RouteWorld& operator=(const RouteWorld&) = delete;

  const std::string& token_a() const { return token_a_; }
  // {a}, {b}, {a-dish}, {b-dish}, {a-order}, {b-order}, {a-rider}, {b-rider}, {a-customer}, {b-customer},
  // {a-media}, {b-media}, {a-option}, {b-option}, {b-owner}, {b-email}.
  const Placeholders& placeholders() const { return ids_; }
  // Every id of B's records, B's e-mail and the marker.
  const std::vector<std::string>& secrets_of_b() const { return secrets_; }
  // False once A's session was ended or its password changed by a fuzzed request.
  bool session_alive();

  // One request as the UI sends it: the public key, the bearer token when given, a JSON body when not empty.
  static std::string request_text(const std::string& method, const std::string& path, const std::string& body,
                                  const std::string& token);

 private:
  Reply call(const std::string& method, const std::string& path, const Json& body, const std::string& token = "");
  std::pair<std::string, std::string> new_owner(const std::string& email, const std::string& slug);
  void open_shop(const std::string& who, const std::string& token, const std::string& rid, const std::string& label);
  void collect_ids(const Json& record);

  std::filesystem::path dir_;
  std::unique_ptr<local_platform::Platform> platform_;
  std::string token_a_;
  Placeholders ids_;
  std::vector<std::string> secrets_;
};

}  // namespace kuvari::fuzz
