#include "shell/app/app_context.h"

#include "printing/bluetooth/bluetooth_commands.h"
#include "printing/cups/cups_commands.h"
#include "printing/prefs/prefs_commands.h"
#include "printing/serial/serial_commands.h"
#include "shell/app/external_links.h"

namespace kuvari::shell {

CommandRegistry build_command_registry(AppContext& context) {
  CommandRegistry registry;
  register_opener_commands(registry);
  printing::bluetooth::register_bluetooth_commands(registry, context.bluetooth);
  printing::cups::register_cups_commands(registry, context.cups);
  printing::prefs::register_prefs_commands(registry);
  printing::serial::register_serial_commands(registry, context.usb);
  return registry;
}

}  // namespace kuvari::shell
