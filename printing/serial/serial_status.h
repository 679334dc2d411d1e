#pragma once
// The printer's own status over an open serial line (DLE EOT).
#include <chrono>

#include "printing/common/printer_status.h"
#include "printing/common/serial_line.h"

namespace kuvari::printing::serial {

// Asks all four status queries and waits at most `timeout` for the answers.
// A line that takes no request or gives no well-formed answer reads as silent.
printing::StatusReading ask_status(printing::SerialLine& line, std::chrono::milliseconds timeout);

}  // namespace kuvari::printing::serial
