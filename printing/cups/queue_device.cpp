/*
 * Asks the scheduler for one queue's printer attributes and turns the answer into a QueueDevice.
 * The first overload opens its own connection and folds every failure into nullopt, while the
 * second reuses a caller's connection and keeps "no answer" apart from "no such queue".
 */
#include "printing/cups/queue_device.h"

#include <algorithm>

#include "printing/cups/scheduler_ipp.h"

namespace kuvari::printing::cups {

std::optional<QueueDevice> lookup_queue_device(const std::string& name) {
  auto scheduler = ipp::Scheduler::connect();
  if (!scheduler) return std::nullopt;
  // value_or(nullopt) makes a scheduler that did not answer look the same as a missing queue.
  return lookup_queue_device(*scheduler, name).value_or(std::nullopt);
}

ipp::Asked<std::optional<QueueDevice>> lookup_queue_device(const ipp::Scheduler& scheduler, const std::string& name) {
  ipp_t* request = ipp::Scheduler::request_for_queue(IPP_OP_GET_PRINTER_ATTRIBUTES, name);
  static const char* const kWanted[] = {
      "printer-name",          "device-uri",           "printer-is-accepting-jobs", "printer-state",
      "printer-state-reasons", "printer-state-message"};
  if (request != nullptr)
    ippAddStrings(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", std::size(kWanted), nullptr,
                  kWanted);
  auto response = scheduler.ask(request);
  if (!response) return std::unexpected(response.error());
  // These cases all end as nullopt: an empty response (a refusal, or no request sent because the
  // URI could not be built) and a name spelled differently from the one asked for.
  if (!*response || ipp::string_of(response->get(), "printer-name", IPP_TAG_NAME) != name) return std::nullopt;
  QueueDevice device;
  device.device_uri = ipp::string_of(response->get(), "device-uri", IPP_TAG_URI);
  // When the attribute is absent, accepting keeps its default of true.
  if (ipp_attribute_t* accepting = ippFindAttribute(response->get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
    device.accepting = ippGetBoolean(accepting, 0) != 0;
  // A missing printer-state leaves stopped false.
  device.stopped = ipp::integer_of(response->get(), "printer-state", IPP_TAG_ENUM) == IPP_PSTATE_STOPPED;
  device.state_reasons = ipp::keywords_of(response->get(), "printer-state-reasons");
  std::erase(device.state_reasons, std::string("none"));
  device.state_message = ipp::string_of(response->get(), "printer-state-message", IPP_TAG_TEXT).value_or("");
  return device;
}

}  // namespace kuvari::printing::cups
