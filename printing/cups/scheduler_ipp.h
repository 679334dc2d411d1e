#pragma once
// In-process IPP requests to the CUPS scheduler for the print path: a tool run
// costs more than the whole request. Internal to this folder.
#include <cups/cups.h>

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kuvari::printing::cups::ipp {

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Response = std::unique_ptr<ipp_t, IppDelete>;

using Clock = std::chrono::steady_clock;

// How long a connection may take when nothing tighter is asked for.
inline constexpr std::chrono::milliseconds kConnectLimit{5'000};

// The scheduler gave no answer: it is gone, or it did not answer in time.
struct NoAnswer {};
template <class T>
using Asked = std::expected<T, NoAnswer>;

class Scheduler {
 public:
  // nullopt when the scheduler cannot be reached within `limit`.
  static std::optional<Scheduler> connect(std::chrono::milliseconds limit = kConnectLimit);

  // A request about one queue, with the printer URI and our user name filled in.
  static ipp_t* request_for_queue(ipp_op_t operation, const std::string& queue);

  // Every later request gives up at `deadline`: each one waits at most for
  // what is left, and none is sent once it has passed.
  void answer_by(Clock::time_point deadline) { deadline_ = deadline; }

  // Sends the request (and frees it). The response when the scheduler
  // accepted it; nullptr when it answered with an IPP error (`status`, when
  // given, receives that status); NoAnswer when it did not answer.
  Asked<Response> ask(ipp_t* request, ipp_status_t* status = nullptr) const;

  // ask() without the difference: nullptr on any failure.
  Response send(ipp_t* request) const;

 private:
  explicit Scheduler(http_t* http) : http_(http, httpClose) {}
  std::shared_ptr<http_t> http_;
  std::optional<Clock::time_point> deadline_;
};

std::optional<std::string> string_of(ipp_t* response, const char* name, ipp_tag_t tag);
std::vector<std::string> keywords_of(ipp_t* response, const char* name);
std::optional<int> integer_of(ipp_t* response, const char* name, ipp_tag_t tag);

}  // namespace kuvari::printing::cups::ipp
