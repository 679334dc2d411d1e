/*
 * Wraps one connection to the CUPS scheduler. connect opens it, and request_for_queue builds a
 * request addressed to a queue. ask sends the request under an optional deadline and splits the
 * outcome into no answer, refusal (empty response) and success, and the helpers read the first or
 * all values of one attribute. send is ask with no answer folded into an empty response.
 */
#include "printing/cups/scheduler_ipp.h"

#include <sys/socket.h>

#include <algorithm>

namespace kuvari::printing::cups::ipp {

std::optional<Scheduler> Scheduler::connect(std::chrono::milliseconds limit) {
  // Forget this thread's cached server so CUPS_SERVER and client.conf are read now.
  cupsSetServer(nullptr);
  // The limit goes to httpConnect2 in whole milliseconds and is raised to at least 1, so 0 or a
  // negative limit becomes 1 ms.
  const int msec = static_cast<int>(std::max<std::chrono::milliseconds::rep>(limit.count(), 1));
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, msec, nullptr);
  if (http == nullptr) return std::nullopt;
  return Scheduler(http);
}

ipp_t* Scheduler::request_for_queue(ipp_op_t operation, const std::string& queue) {
  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                       queue.c_str()) < HTTP_URI_STATUS_OK)
    return nullptr;
  ipp_t* request = ippNewRequest(operation);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  return request;
}

Asked<Response> Scheduler::ask(ipp_t* request, ipp_status_t* status) const {
  // A null request counts as answered but refused, so callers need no separate check.
  if (request == nullptr) return nullptr;
  if (deadline_) {
    const auto left = std::chrono::duration<double>(*deadline_ - Clock::now()).count();
    if (left <= 0) {
      // The request is freed here because it never reaches cupsDoRequest, which otherwise frees
      // it.
      ippDelete(request);
      return std::unexpected(NoAnswer{});
    }
    // Bounds each wait for the scheduler's bytes; without it CUPS waits 10 s a read.
    httpSetTimeout(http_.get(), left, nullptr, nullptr);
  }
  // cupsDoRequest takes the request and frees it; no response means no answer.
  Response response(cupsDoRequest(http_.get(), request, "/"));
  if (!response) return std::unexpected(NoAnswer{});
  const ipp_status_t code = ippGetStatusCode(response.get());
  if (status != nullptr) *status = code;
  // Codes above the successful range give an empty response, but the status has already been
  // stored for the caller.
  if (code > IPP_STATUS_OK_EVENTS_COMPLETE) return nullptr;
  return response;
}

Response Scheduler::send(ipp_t* request) const {
  auto answer = ask(request);
  return answer ? std::move(*answer) : nullptr;
}

std::optional<std::string> string_of(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
  // Only the first value is read; an absent attribute or a null value gives nullopt.
  const char* value = attribute == nullptr ? nullptr : ippGetString(attribute, 0, nullptr);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> keywords_of(ipp_t* response, const char* name) {
  std::vector<std::string> out;
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_KEYWORD);
  // Every value of the attribute is collected, skipping null ones.
  for (int i = 0; attribute != nullptr && i < ippGetCount(attribute); ++i)
    if (const char* value = ippGetString(attribute, i, nullptr)) out.emplace_back(value);
  return out;
}

std::optional<int> integer_of(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
  if (attribute == nullptr) return std::nullopt;
  return ippGetInteger(attribute, 0);
}

}  // namespace kuvari::printing::cups::ipp
