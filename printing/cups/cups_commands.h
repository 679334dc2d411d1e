#pragma once
#include "printing/cups/cups_printer_state.h"
#include "shell/bridge/command_registry.h"

namespace kuvari::printing::cups {

void register_cups_commands(shell::CommandRegistry& registry, CupsPrinterState& state);

}  // namespace kuvari::printing::cups
