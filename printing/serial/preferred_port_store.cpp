#include "printing/serial/preferred_port_store.h"

#include "printing/common/data_dir.h"
#include "printing/common/settings_file.h"

namespace kuvari::printing::serial {

Result<std::filesystem::path> preferred_path() {
  return common::settings_file_path(kPreferredFileName);
}

Result<void> save_preferred(const std::optional<common::UsbPreferred>& preferred) {
  auto path = preferred_path();
  if (!path) return fail(path.error());
  if (!preferred) {
    (void)common::remove_settings(*path);
    return {};
  }
  return common::write_settings(*path, common::to_json(*preferred));
}

std::optional<common::UsbPreferred> load_preferred() {
  auto path = preferred_path();
  if (!path) return std::nullopt;
  return common::read_settings<common::UsbPreferred>(*path, common::decode_usb_preferred);
}

}  // namespace kuvari::printing::serial
