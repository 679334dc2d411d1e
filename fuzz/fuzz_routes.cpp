// Route fuzzer: each input is one request that owner A sends to the test platform (see route_input.h for the
// format), routed in this process. It fails when the platform answers 5xx or nothing, or shows A anything of
// owner B that A did not send itself.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz/memory_front.h"
#include "fuzz/route_input.h"
#include "fuzz/route_world.h"

namespace {

using kuvari::fuzz::MemoryAnswer;
using kuvari::fuzz::RouteRequest;
using kuvari::fuzz::RouteWorld;

// The database grows with every accepted request; a new world keeps each run equally fast.
constexpr int kRunsPerWorld = 5000;

std::unique_ptr<RouteWorld> world;
int runs_in_world = 0;
bool session_lost = false;

void ensure_world() {
  if (world && runs_in_world < kRunsPerWorld && !session_lost) return;
  world.reset();
  world = std::make_unique<RouteWorld>();
  runs_in_world = 0;
  session_lost = false;
}

[[noreturn]] void fault(const char* what, const RouteRequest& r, std::string_view reply) {
  std::fprintf(stderr, "\n== %s\n%s %s\n%s\n-> %.*s\n", what, r.method.c_str(), r.path.c_str(),
               r.body.substr(0, 2000).c_str(), static_cast<int>(std::min<std::size_t>(reply.size(), 2000)),
               reply.data());
  std::abort();
}

// The dev tools serve the whole machine on purpose (outbox, storefront orders for any restaurant).
void check_no_leak(const RouteRequest& r, const std::string& reply) {
  if (r.path.starts_with("/__dev/")) return;
  for (const auto& secret : world->secrets_of_b())
    if (reply.find(secret) != std::string::npos && r.path.find(secret) == std::string::npos &&
        r.body.find(secret) == std::string::npos)
      fault("owner A sees owner B's data", r, reply);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ensure_world();
  ++runs_in_world;
  auto request = kuvari::fuzz::read_route_input({reinterpret_cast<const char*>(data), size}, world->placeholders());
  if (!request) return 0;
  const MemoryAnswer reply = kuvari::fuzz::serve_in_memory(
      RouteWorld::request_text(request->method, request->path, request->body, world->token_a()));
  if (reply.status == 0) fault("no answer", *request, reply.text);
  if (reply.status >= 500) fault("server error", *request, reply.text);
  check_no_leak(*request, reply.text);
  // A request may end A's session (sign-out, new password); the next input then gets a new world.
  if (reply.status == 401) session_lost = !world->session_alive();
  return 0;
}
