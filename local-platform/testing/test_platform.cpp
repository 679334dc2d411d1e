/*
 * Runs a whole platform in-process for tests. The constructor builds settings for a throwaway data
 * folder, a free port and an injected clock that reads a shared atomic. It then starts the server
 * loop on its own thread and polls the health route until it answers. Requests go through one HTTP
 * client that adds the bearer token and the default anon key. Helpers chain sign-up, the outbox
 * code, verification and restaurant registration, and set_now moves the clock at any time because
 * the platform reads the same atomic.
 */
#include "local-platform/testing/test_platform.h"

#include <date/date.h>

#include <chrono>
#include <stdexcept>

#include "local-platform/testing/registration.h"

namespace kuvari::local_platform::testing {

// Adding three hours turns São Paulo local time into UTC: sao_paulo(10, 9, 30) gives 12:30:00 UTC
// on day 10. An hour of 21 or more carries into the next day through the duration sum.
domain::TimePoint sao_paulo(int day, int hour, int minute, int second) {
  using namespace std::chrono;
  date::year_month_day d{date::year{2026}, date::month{3}, date::day{static_cast<unsigned>(day)}};
  return date::sys_days{d} + hours{hour + 3} + minutes{minute} + seconds{second};
}

TestPlatform::TestPlatform(domain::TimePoint start, const std::function<void(Config&)>& adjust)
    : now_ms_(std::make_shared<std::atomic<std::int64_t>>(domain::epoch_ms(start))) {
  Config c;
  c.port = 0;
  c.data_dir = dir_.path();
  c.hash_cost = auth::HashCost::minimal;
  c.token_ttl_seconds = 7 * 86400;  // tests move the clock across days
  c.email_min_interval_seconds = 0;
  c.quiet = true;
  // The lambda holds its own shared_ptr to the counter, so the clock stays valid for as long as
  // the platform keeps it.
  c.clock = [now = now_ms_] { return domain::TimePoint{std::chrono::milliseconds{now->load()}}; };
  if (adjust) adjust(c);
  platform_ = std::make_unique<Platform>(c);
  // bind runs on this thread so that base_url can report the port picked for port 0 before the
  // loop starts.
  platform_->bind();
  url_ = platform_->base_url();
  thread_ = std::thread([this] { platform_->run(); });
  client_ = std::make_unique<httplib::Client>(url_);
  client_->set_read_timeout(30, 0);
  // Up to 500 tries, 10 ms apart, give the server about five seconds to answer before the
  // constructor throws.
  for (int i = 0; i < 500; ++i) {
    if (auto r = client_->Get("/auth/v1/health"); r && r->status == 200) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  throw std::runtime_error("test platform did not start");
}

TestPlatform::~TestPlatform() {
  // Stopping first lets run return, so the join that follows can finish.
  platform_->stop();
  if (thread_.joinable()) thread_.join();
  platform_.reset();
}

Reply TestPlatform::call(const std::string& method, const std::string& path, const Json& body,
                         const std::string& token) {
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  headers.emplace("apikey", kDefaultAnonKey);
  auto text = body.is_null() ? std::string() : body.dump();
  // Any method other than GET, POST or PUT is sent as DELETE.
  httplib::Result r = method == "GET"    ? client_->Get(path, headers)
                      : method == "POST" ? client_->Post(path, headers, text, "application/json")
                      : method == "PUT"  ? client_->Put(path, headers, text, "application/json")
                                         : client_->Delete(path, headers, text, "application/json");
  // Only a transport failure throws; HTTP error statuses come back in the Reply.
  if (!r) throw std::runtime_error("request failed: " + method + " " + path);
  Reply out{r->status, nullptr};
  // With exceptions off, a body that is not JSON parses to a discarded value instead of throwing.
  if (!r->body.empty()) out.body = Json::parse(r->body, nullptr, false);
  return out;
}

Reply TestPlatform::auth_call(const std::string& method, const std::string& path, const Json& body,
                              const std::string& token) {
  return call(method, "/auth/v1" + path, body, token);
}

std::string TestPlatform::new_user(const std::string& email, const std::string& password) {
  auto up = auth_call("POST", "/signup", {{"email", email}, {"password", password}});
  if (up.status != 200) throw std::runtime_error("signup failed: " + up.body.dump());
  auto mails = call("GET", "/__dev/outbox?to=" + email).body;
  // The last mail to that address carries the code from this signup.
  auto code = mails.back()["code"].get<std::string>();
  auto v = auth_call("POST", "/verify", {{"type", "signup"}, {"email", email}, {"token", code}});
  if (v.status != 200) throw std::runtime_error("verify failed: " + v.body.dump());
  return v.body["access_token"].get<std::string>();
}

std::pair<std::string, std::string> TestPlatform::new_owner(const std::string& email, const std::string& slug) {
  auto token = new_user(email);
  Json body = registration_body(email, slug);
  // Registration answers 201 with the new restaurant's id.
  auto r = call("POST", "/v1/admin/register/complete", body, token);
  if (r.status != 201) throw std::runtime_error("register failed: " + r.body.dump());
  return {token, r.body["restaurant_id"].get<std::string>()};
}

}  // namespace kuvari::local_platform::testing
