/*
 * Stores the preferred-port record in the settings file named kPreferredFileName, through the
 * common helpers. An empty optional is passed on as nullopt instead of JSON, leaving the no-record
 * case to save_data_file.
 */
#include "printing/serial/preferred_port_store.h"

#include "printing/common/settings_file.h"

namespace kuvari::printing::serial {

Result<std::filesystem::path> preferred_path() {
  return common::settings_file_path(kPreferredFileName);
}

std::optional<common::UsbPreferred> load_preferred() {
  return common::load_data_file<common::UsbPreferred>(kPreferredFileName, common::decode_usb_preferred);
}

Result<void> save_preferred(const std::optional<common::UsbPreferred>& preferred) {
  return common::save_data_file(kPreferredFileName,
                                preferred ? std::optional<Json>(common::to_json(*preferred)) : std::nullopt);
}

}  // namespace kuvari::printing::serial
