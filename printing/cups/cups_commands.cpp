#include "printing/cups/cups_commands.h"

#include "shell/bridge/command_table.h"

namespace kuvari::printing::cups {

// Placeholder bodies until this transport lands.
void register_cups_commands(shell::CommandRegistry& registry, CupsPrinterState& /*state*/) {
  for (const auto& spec : shell::command_table()) {
    if (!spec.name.starts_with("cups_")) continue;
    registry.add(spec.name, [](const shell::CommandArgs&) -> Result<Json> {
      return fail("Este recurso de impressão ainda não está disponível nesta versão.");
    });
  }
}

}  // namespace kuvari::printing::cups
