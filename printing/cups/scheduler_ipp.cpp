#include "printing/cups/scheduler_ipp.h"

#include <sys/socket.h>

namespace kuvari::printing::cups::ipp {

std::optional<Scheduler> Scheduler::connect() {
  // Forget this thread's cached server so CUPS_SERVER and client.conf are read now.
  cupsSetServer(nullptr);
  http_t* http = httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr);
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

Response Scheduler::send(ipp_t* request) const {
  if (request == nullptr) return nullptr;
  // cupsDoRequest takes the request and frees it.
  Response response(cupsDoRequest(http_.get(), request, "/"));
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return nullptr;
  return response;
}

std::optional<std::string> string_of(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
  const char* value = attribute == nullptr ? nullptr : ippGetString(attribute, 0, nullptr);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::vector<std::string> keywords_of(ipp_t* response, const char* name) {
  std::vector<std::string> out;
  ipp_attribute_t* attribute = ippFindAttribute(response, name, IPP_TAG_KEYWORD);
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
