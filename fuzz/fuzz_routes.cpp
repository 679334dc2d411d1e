// Route fuzzer: each input is one request that owner A sends to the running test platform (see
// route_input.h for the format). It fails when the server answers 5xx, stops answering, or shows A
// anything of owner B that A did not send itself.
#include <httplib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "fuzz/route_input.h"
#include "fuzz/route_world.h"

namespace {

using kuvari::fuzz::RouteRequest;
using kuvari::fuzz::RouteWorld;

// The database grows with every accepted request; a new world keeps each run equally fast.
constexpr int kRunsPerWorld = 2000;

std::unique_ptr<RouteWorld> world;
std::unique_ptr<httplib::Client> client;
int runs_in_world = 0;

void ensure_world() {
  if (world && runs_in_world < kRunsPerWorld && world->session_alive()) return;
  client.reset();
  world.reset();
  world = std::make_unique<RouteWorld>();
  client = std::make_unique<httplib::Client>(world->platform().url());
  client->set_read_timeout(10, 0);
  client->set_keep_alive(true);
  runs_in_world = 0;
}

[[noreturn]] void fault(const char* what, const RouteRequest& r, const std::string& reply) {
  std::fprintf(stderr, "\n== %s\n%s %s\n%s\n-> %s\n", what, r.method.c_str(), r.path.c_str(),
               r.body.substr(0, 2000).c_str(), reply.substr(0, 2000).c_str());
  std::abort();
}

httplib::Result send(const RouteRequest& r) {
  httplib::Request req;
  req.method = r.method;
  req.path = r.path;
  req.headers = {{"apikey", kuvari::local_platform::kDefaultAnonKey}, {"Authorization", "Bearer " + world->token_a()}};
  if (!r.body.empty()) {
    req.body = r.body;
    req.set_header("Content-Type", "application/json");
  }
  return client->send(req);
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
  auto reply = send(*request);
  if (!reply) fault(("no answer: " + httplib::to_string(reply.error())).c_str(), *request, "");
  if (reply->status >= 500) fault("server error", *request, reply->body);
  check_no_leak(*request, reply->body);
  return 0;
}
