#include "printing/bluetooth/bluetooth_commands.h"

#include "shell/bridge/command_table.h"

namespace kuvari::printing::bluetooth {

// Placeholder bodies until this transport lands.
void register_bluetooth_commands(shell::CommandRegistry& registry, BluetoothPrinterState& /*state*/) {
  for (const auto& spec : shell::command_table()) {
    if (!spec.name.starts_with("bt_")) continue;
    registry.add(spec.name, [](const shell::CommandArgs&) -> Result<Json> {
      return fail("Este recurso de impressão ainda não está disponível nesta versão.");
    });
  }
}

}  // namespace kuvari::printing::bluetooth
