// The connection front over real sockets: deadlines that a drip cannot renew, header limits, caps per address,
// the bounded queue of whole requests and a stop that does not wait for ever.
#include "local-platform/http/front.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>

#include "base/testing/temp_dir.h"
#include "local-platform/testing/raw_client.h"
#include "local-platform/testing/test_platform.h"

namespace kuvari::local_platform {
namespace {

using namespace std::chrono_literals;
using testing::RawClient;
using testing::sao_paulo;
using testing::status_of;
using testing::TestPlatform;

// A handler that holds its worker until the test lets it go.
struct Gate {
  std::mutex m;
  std::condition_variable cv;
  int entered = 0;
  bool open = false;
  void hold() {
    std::unique_lock lock(m);
    ++entered;
    cv.notify_all();
    cv.wait(lock, [this] { return open; });
  }
  void wait_entered(int n) {
    std::unique_lock lock(m);
    cv.wait(lock, [&] { return entered >= n; });
  }
  void release() {
    std::lock_guard lock(m);
    open = true;
    cv.notify_all();
  }
};

void add_pin_route(Platform& p, Gate& gate) {
  p.server().post("/v1/test/pin", [&gate](const httplib::Request&, httplib::Response& res) {
    gate.hold();
    http::reply(res, {{"ok", true}});
  });
}

std::string raw_request(const std::string& url, const std::string& method, const std::string& path,
                        const std::string& extra = "") {
  return method + " " + path + " HTTP/1.1\r\nHost: " + url.substr(7) + "\r\n" + extra + "\r\n";
}

TEST(Front, AHeadMustArriveWholeWithinItsDeadlineHoweverSlowlyItDrips) {
  TestPlatform t(sao_paulo(10, 12, 0), [](Config& c) { c.limits.head_time = 600ms; });
  RawClient drip(t.url());
  auto head = raw_request(t.url(), "GET", "/auth/v1/health");
  // One byte per 100 ms would renew a per-read time-out for ever; the whole head has 600 ms.
  std::string answer;
  std::thread dripper([&] {
    for (char c : head.substr(0, head.size() - 2)) {
      if (!drip.send(std::string(1, c))) return;
      std::this_thread::sleep_for(100ms);
    }
  });
  answer = drip.read_answer();
  dripper.join();
  EXPECT_EQ(status_of(answer), 408) << answer;
  EXPECT_NE(answer.find("Connection: close"), std::string::npos);
  EXPECT_NE(answer.find("demorou demais"), std::string::npos);
}

TEST(Front, ABodyMustArriveWithinItsDeadline) {
  TestPlatform t(sao_paulo(10, 12, 0), [](Config& c) { c.limits.body_time = 300ms; });
  RawClient slow(t.url());
  ASSERT_TRUE(slow.send(raw_request(t.url(), "POST", "/auth/v1/signup",
                                    "apikey: " + std::string(kDefaultAnonKey) +
                                        "\r\nContent-Type: application/json\r\nContent-Length: 100\r\n") +
                        "{\"email\":"));
  auto answer = slow.read_answer();
  EXPECT_EQ(status_of(answer), 408) << answer;
  // The refusal keeps the sign-in service's shape on its paths.
  EXPECT_NE(answer.find("\"error_code\":\"request_timeout\""), std::string::npos) << answer;
}

TEST(Front, HeadsOverTheLimitsAreRefusedBeforeTheyEnd) {
  TestPlatform t(sao_paulo(10, 12, 0));
  std::string many;
  for (int i = 0; i < 101; ++i) many += "X-N" + std::to_string(i) + ": 1\r\n";
  std::string big;
  for (int i = 0; i < 9; ++i) big += "X-B" + std::to_string(i) + ": " + std::string(4000, 'b') + "\r\n";
  struct Case {
    const char* label;
    std::string extra;
    int status;
  };
  const Case cases[] = {
      {"99 headers and Host", std::string(many.begin(), many.begin() + static_cast<long>(many.find("X-N99"))), 200},
      {"101 headers", many, 431},
      {"36 KB of headers", big, 431},
  };
  for (const auto& c : cases) {
    RawClient client(t.url());
    client.send(raw_request(t.url(), "GET", "/auth/v1/health", c.extra));
    EXPECT_EQ(status_of(client.read_answer()), c.status) << c.label;
  }
  // A flood that never ends is answered once it passes the limit, while it is still being sent.
  RawClient flood(t.url());
  flood.send("GET /auth/v1/health HTTP/1.1\r\n");
  std::string answer;
  std::thread reader([&] { answer = flood.read_answer(); });
  for (int i = 0; i < 100000 && flood.send("X-F: 1\r\n"); ++i) {
  }
  reader.join();
  EXPECT_EQ(status_of(answer), 431) << answer;
}

TEST(Front, BodiesComeWholeToTheHandlersInEitherFraming) {
  TestPlatform t(sao_paulo(10, 12, 0));
  auto body = std::string(R"({"email":"ana@example.com","password":"senha-123"})");
  auto key = "apikey: " + std::string(kDefaultAnonKey) + "\r\nContent-Type: application/json\r\n";
  // Chunked, with the client waiting for 100 Continue before it sends the body.
  RawClient chunked(t.url());
  chunked.send(
      raw_request(t.url(), "POST", "/auth/v1/signup", key + "Transfer-Encoding: chunked\r\nExpect: 100-continue\r\n"));
  EXPECT_EQ(status_of(chunked.read_answer()), 100);
  chunked.send(fmt::format("{:x}\r\n{}\r\n", 10, body.substr(0, 10)));
  chunked.send(fmt::format("{:x}\r\n{}\r\n0\r\n\r\n", body.size() - 10, body.substr(10)));
  auto answer = chunked.read_answer();
  EXPECT_EQ(status_of(answer), 200) << answer;
  // Two requests in one write (pipelined) get two answers, in order, on the same connection.
  RawClient pipelined(t.url());
  auto health = raw_request(t.url(), "GET", "/auth/v1/health");
  auto missing = raw_request(t.url(), "GET", "/v1/nothing-here");
  pipelined.send(health + missing);
  EXPECT_EQ(status_of(pipelined.read_answer()), 200);
  EXPECT_EQ(status_of(pipelined.read_answer()), 404);
  // A declared body beyond the upload limit is refused without being read.
  RawClient huge(t.url());
  huge.send(raw_request(t.url(), "PUT", "/storage/v1/x", "Content-Length: 100000000\r\n"));
  EXPECT_EQ(status_of(huge.read_answer()), 413);
}

TEST(Front, OneAddressKeepsAtMostItsShareOfConnections) {
  Gate gate;
  TestPlatform t(sao_paulo(10, 12, 0), [](Config& c) { c.limits.per_peer = 3; });
  add_pin_route(t.platform(), gate);
  // Idle connections make room: the one idle the longest is closed for a newcomer.
  RawClient idle1(t.url(), "127.0.0.7"), idle2(t.url(), "127.0.0.7"), idle3(t.url(), "127.0.0.7");
  RawClient newcomer(t.url(), "127.0.0.7");
  newcomer.send(raw_request(t.url(), "GET", "/auth/v1/health"));
  EXPECT_EQ(status_of(newcomer.read_answer()), 200);
  EXPECT_EQ(idle1.read_until_closed(), "");
  // Connections with a request in progress are not closed for anyone: the next one is refused.
  std::vector<std::unique_ptr<RawClient>> busy;
  for (int i = 0; i < 3; ++i) {
    busy.push_back(std::make_unique<RawClient>(t.url(), "127.0.0.8"));
    busy.back()->send(raw_request(t.url(), "POST", "/v1/test/pin", "Content-Length: 0\r\n"));
  }
  gate.wait_entered(3);
  RawClient refused(t.url(), "127.0.0.8");
  auto answer = refused.read_answer();
  EXPECT_EQ(status_of(answer), 503) << answer;
  EXPECT_NE(answer.find("Retry-After: 1"), std::string::npos);
  // Other addresses are served meanwhile.
  RawClient other(t.url(), "127.0.0.9");
  other.send(raw_request(t.url(), "GET", "/auth/v1/health"));
  EXPECT_EQ(status_of(other.read_answer()), 200);
  gate.release();
  for (auto& b : busy) EXPECT_EQ(status_of(b->read_answer()), 200);
}

TEST(Front, WholeRequestsBeyondTheQueueAreAnswered503) {
  Gate gate;
  TestPlatform t(sao_paulo(10, 12, 0), [](Config& c) {
    c.limits.workers = 1;
    c.limits.max_queued = 1;
  });
  add_pin_route(t.platform(), gate);
  auto pin = raw_request(t.url(), "POST", "/v1/test/pin", "Content-Length: 0\r\n");
  RawClient first(t.url());
  first.send(pin);
  gate.wait_entered(1);
  // The only worker is held: of two more requests, one waits in the queue and the other is refused at once.
  RawClient second(t.url()), third(t.url());
  second.send(pin);
  third.send(pin);
  auto a = std::async(std::launch::async, [&] { return second.read_answer(); });
  auto b = std::async(std::launch::async, [&] { return third.read_answer(); });
  std::string refused;
  while (refused.empty()) {
    if (a.wait_for(10ms) == std::future_status::ready)
      refused = a.get();
    else if (b.wait_for(10ms) == std::future_status::ready)
      refused = b.get();
  }
  EXPECT_EQ(status_of(refused), 503) << refused;
  EXPECT_NE(refused.find("Retry-After: 1"), std::string::npos);
  gate.release();
  EXPECT_EQ(status_of(first.read_answer()), 200);
  auto queued = a.valid() ? a.get() : b.get();
  EXPECT_EQ(status_of(queued), 200) << queued;
}

TEST(Front, AStopWaitsForRunningHandlersOnlyUntilItsDeadline) {
  kuvari::testing_support::TempDir dir("kuvari-front-test");
  Gate gate;
  {
    Config c;
    c.data_dir = dir.path();
    c.hash_cost = auth::HashCost::minimal;
    c.quiet = true;
    c.limits.stop_grace = 200ms;
    Platform p(c);
    add_pin_route(p, gate);
    p.bind();
    std::promise<bool> clean;
    std::thread runner([&] { clean.set_value(p.run()); });
    RawClient pinned(p.base_url());
    pinned.send(raw_request(p.base_url(), "POST", "/v1/test/pin", "Content-Length: 0\r\n"));
    gate.wait_entered(1);
    p.stop();
    // run() returns while the handler is still held: a stop never waits for ever on a worker.
    EXPECT_FALSE(clean.get_future().get());
    runner.join();
    gate.release();
  }
}

}  // namespace
}  // namespace kuvari::local_platform
