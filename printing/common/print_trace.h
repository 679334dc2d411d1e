#pragma once
// What one print learned on its way down (the printer it reached, what the printer said), kept
// for the command's log line. The transports learn it several calls deep; a scope on the
// command's own thread collects it without a parameter through every layer. Outside a scope the
// notes go nowhere.
#include <string>
#include <string_view>

#include "printing/common/printer_status.h"

namespace kuvari::printing {

struct PrintTrace {
  std::string destination;
  std::string printer_status;
};

// Collects this thread's notes into `trace` until destroyed; scopes nest (the innermost wins).
class PrintTraceScope {
 public:
  explicit PrintTraceScope(PrintTrace& trace);
  ~PrintTraceScope();
  PrintTraceScope(const PrintTraceScope&) = delete;
  PrintTraceScope& operator=(const PrintTraceScope&) = delete;

 private:
  PrintTrace* previous_;
};

void trace_destination(std::string_view destination);
// A later note replaces an earlier one: what the printer said last counts.
void trace_printer_status(std::string_view status);
// "ok", "paper-end", … with ", paper-near-end" when the paper runs low; "silent" for no answer.
void trace_printer_status(const StatusReading& reading);

}  // namespace kuvari::printing
