#include "printing/cups/queue_device.h"

#include <cups/cups.h>
#include <sys/socket.h>

#include <memory>

namespace kuvari::printing::cups {
namespace {

struct HttpClose {
  void operator()(http_t* http) const { httpClose(http); }
};
struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

std::optional<std::string> string_attribute(ipp_t* response, const char* name, ipp_tag_t tag) {
  ipp_attribute_t* attribute = ippFindAttribute(response, name, tag);
  const char* value = attribute == nullptr ? nullptr : ippGetString(attribute, 0, nullptr);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

std::optional<QueueDevice> lookup_queue_device(const std::string& name) {
  // Forget this thread's cached server so CUPS_SERVER and client.conf are read now.
  cupsSetServer(nullptr);
  std::unique_ptr<http_t, HttpClose> http(
      httpConnect2(cupsServer(), ippPort(), nullptr, AF_UNSPEC, cupsEncryption(), 1, 5000, nullptr));
  if (!http) return std::nullopt;

  char uri[HTTP_MAX_URI];
  if (httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", ippPort(), "/printers/%s",
                       name.c_str()) < HTTP_URI_STATUS_OK)
    return std::nullopt;
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_NAME, "requesting-user-name", nullptr, cupsUser());
  static const char* const kWanted[] = {"printer-name", "device-uri"};
  ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 2, nullptr, kWanted);
  // cupsDoRequest takes the request and frees it.
  std::unique_ptr<ipp_t, IppDelete> response(cupsDoRequest(http.get(), request, "/"));
  if (!response || ippGetStatusCode(response.get()) > IPP_STATUS_OK_EVENTS_COMPLETE) return std::nullopt;
  if (string_attribute(response.get(), "printer-name", IPP_TAG_NAME) != name) return std::nullopt;
  return QueueDevice{string_attribute(response.get(), "device-uri", IPP_TAG_URI)};
}

}  // namespace kuvari::printing::cups
