#include "printing/cups/preferred_store.h"

#include "printing/common/data_dir.h"
#include "printing/common/settings_file.h"

namespace kuvari::printing::cups {

Result<std::filesystem::path> preferred_path() { return common::settings_file_path(kPreferredFileName); }

std::optional<common::CupsPreferred> load_preferred() {
  auto path = preferred_path();
  if (!path) return std::nullopt;
  return common::read_settings<common::CupsPreferred>(*path, common::decode_cups_preferred);
}

Result<void> save_preferred(const std::optional<common::CupsPreferred>& preferred) {
  auto path = preferred_path();
  if (!path) return fail(path.error());
  if (!preferred) {
    (void)common::remove_settings(*path);
    return {};
  }
  return common::write_settings(*path, common::to_json(*preferred));
}

std::optional<common::CupsPreferred> current_preferred(CupsPrinterState& state) {
  std::lock_guard lock(state.mutex);
  if (!state.preferred) state.preferred = load_preferred();
  return state.preferred;
}

Result<void> store_preferred(CupsPrinterState& state, const std::optional<common::CupsPreferred>& preferred) {
  if (auto saved = save_preferred(preferred); !saved) return saved;
  std::lock_guard lock(state.mutex);
  state.preferred = preferred;
  return {};
}

}  // namespace kuvari::printing::cups
