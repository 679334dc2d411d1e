/*
 * Keeps one thread-local pointer to the innermost PrintTrace. Each scope saves the previous
 * pointer and puts it back when destroyed, and the note functions write only while a pointer is
 * set.
 */
#include "printing/common/print_trace.h"

namespace kuvari::printing {
namespace {

thread_local PrintTrace* current_trace = nullptr;

}  // namespace

PrintTraceScope::PrintTraceScope(PrintTrace& trace) : previous_(current_trace) {
  current_trace = &trace;
}

PrintTraceScope::~PrintTraceScope() {
  current_trace = previous_;
}

void trace_destination(std::string_view destination) {
  if (current_trace != nullptr) current_trace->destination = destination;
}

void trace_printer_status(std::string_view status) {
  if (current_trace != nullptr) current_trace->printer_status = status;
}

void trace_printer_status(const StatusReading& reading) {
  std::string text(reading_name(reading));
  // A silent reading is empty, so it never gets the near-end suffix.
  if (reading && reading->paper_near_end) text += ", paper-near-end";
  trace_printer_status(text);
}

}  // namespace kuvari::printing
