#pragma once
// The test platform with two owners, A (the caller of every fuzzed request) and B, each with a shop: dish,
// order, rider, customer and an unsaved image. B's records carry a marker so that a leak shows in any reply.
#include <memory>
#include <string>
#include <vector>

#include "fuzz/route_input.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::fuzz {

inline constexpr const char* kSecretMarker = "Segredo-da-Bia";

class RouteWorld {
 public:
  RouteWorld();

  local_platform::testing::TestPlatform& platform() { return *platform_; }
  const std::string& token_a() const { return token_a_; }
  // {a}, {b}, {a-dish}, {b-dish}, {a-order}, {b-order}, {a-rider}, {b-rider}, {a-customer}, {b-customer},
  // {a-media}, {b-media}, {a-option}, {b-option}, {b-owner}, {b-email}.
  const Placeholders& placeholders() const { return ids_; }
  // Every id of B's records, B's e-mail and the marker.
  const std::vector<std::string>& secrets_of_b() const { return secrets_; }
  // False once A's session was ended or its password changed by a fuzzed request.
  bool session_alive();

 private:
  void open_shop(const std::string& who, const std::string& token, const std::string& rid, const std::string& label);
  void collect_ids(const Json& record);

  std::unique_ptr<local_platform::testing::TestPlatform> platform_;
  std::string token_a_;
  Placeholders ids_;
  std::vector<std::string> secrets_;
};

}  // namespace kuvari::fuzz
