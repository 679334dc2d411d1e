#include "printing/serial/serial_commands.h"

#include "shell/bridge/command_table.h"

namespace kuvari::printing::serial {

// Placeholder bodies until this transport lands.
void register_serial_commands(shell::CommandRegistry& registry, UsbPrinterState& /*state*/) {
  for (const auto& spec : shell::command_table()) {
    if (!spec.name.starts_with("usb_")) continue;
    registry.add(spec.name, [](const shell::CommandArgs&) -> Result<Json> {
      return fail("Este recurso de impressão ainda não está disponível nesta versão.");
    });
  }
}

}  // namespace kuvari::printing::serial
