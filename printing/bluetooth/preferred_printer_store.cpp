#include "printing/bluetooth/preferred_printer_store.h"

#include "printing/common/data_dir.h"
#include "printing/common/settings_file.h"

namespace kuvari::printing::bluetooth {

Result<std::filesystem::path> preferred_path() {
  return common::settings_file_path(kPreferredFileName);
}

Result<void> save_preferred(const std::optional<common::PreferredDevice>& preferred) {
  auto path = preferred_path();
  if (!path) return fail(path.error());
  if (!preferred) {
    (void)common::remove_settings(*path);
    return {};
  }
  return common::write_settings(*path, common::to_json(*preferred));
}

std::optional<common::PreferredDevice> load_preferred() {
  auto path = preferred_path();
  if (!path) return std::nullopt;
  return common::read_settings<common::PreferredDevice>(*path, common::decode_preferred_device);
}

}  // namespace kuvari::printing::bluetooth
