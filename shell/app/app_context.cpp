/*
 * Builds the registry the bridge calls into, with each transport's commands bound to the context
 * state they share, plus the preference, station, log and opener commands.
 */
#include "shell/app/app_context.h"

#include "printing/bluetooth/bluetooth_commands.h"
#include "printing/cups/cups_commands.h"
#include "printing/prefs/prefs_commands.h"
#include "printing/prefs/stations_commands.h"
#include "printing/serial/serial_commands.h"
#include "shell/app/external_links.h"
#include "shell/build_settings.h"
#include "shell/log/log_commands.h"

namespace kuvari::shell {

CommandRegistry build_command_registry(AppContext& context, log::AppLog& log) {
  CommandRegistry registry;
  // The cups environment gets the driver page address and the same cups state the commands use.
  registry.add(printing::cups::cups_commands(
      context.cups, printing::cups::default_cups_environment(settings::kDriverPageUrl, context.cups)));
  registry.add(printing::prefs::prefs_commands());
  registry.add(printing::prefs::stations_commands());
  // The serial commands get the usb member, a SerialPrinterState, so they share its preferred
  // port, connected slot and port lock.
  registry.add(printing::serial::serial_commands(context.usb));
  registry.add(printing::bluetooth::bluetooth_commands(context.bluetooth));
  log::register_log_commands(registry, log);
  register_opener_commands(registry);
  return registry;
}

}  // namespace kuvari::shell
