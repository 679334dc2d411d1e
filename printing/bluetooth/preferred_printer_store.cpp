/*
 * Loads and saves the preferred Bluetooth printer as JSON in the per-user settings file.
 */
#include "printing/bluetooth/preferred_printer_store.h"

#include "printing/common/settings_file.h"

namespace kuvari::printing::bluetooth {

Result<std::filesystem::path> preferred_path() {
  return common::settings_file_path(kPreferredFileName);
}

std::optional<common::PreferredDevice> load_preferred() {
  return common::load_data_file<common::PreferredDevice>(kPreferredFileName, common::decode_preferred_device);
}

// An empty optional is passed on as nullopt instead of being turned into a JSON value.
Result<void> save_preferred(const std::optional<common::PreferredDevice>& preferred) {
  return common::save_data_file(kPreferredFileName,
                                preferred ? std::optional<Json>(common::to_json(*preferred)) : std::nullopt);
}

}  // namespace kuvari::printing::bluetooth
