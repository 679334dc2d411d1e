#pragma once
// In-process IPP requests to the CUPS scheduler for the print path: a tool run
// costs more than the whole request. Internal to this folder.
#include <cups/cups.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kuvari::printing::cups::ipp {

struct IppDelete {
  void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};
using Response = std::unique_ptr<ipp_t, IppDelete>;

class Scheduler {
 public:
  // nullopt when the scheduler cannot be reached.
  static std::optional<Scheduler> connect();

  // A request about one queue, with the printer URI and our user name filled in.
  static ipp_t* request_for_queue(ipp_op_t operation, const std::string& queue);

  // Sends the request (and frees it); nullptr on a transport or IPP error.
  Response send(ipp_t* request) const;

 private:
  explicit Scheduler(http_t* http) : http_(http, httpClose) {}
  std::shared_ptr<http_t> http_;
};

std::optional<std::string> string_of(ipp_t* response, const char* name, ipp_tag_t tag);
std::vector<std::string> keywords_of(ipp_t* response, const char* name);
std::optional<int> integer_of(ipp_t* response, const char* name, ipp_tag_t tag);

}  // namespace kuvari::printing::cups::ipp
