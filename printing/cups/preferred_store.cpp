/*
 * Reads and writes the preferred CUPS queue record in its settings file, with a copy kept in
 * CupsPrinterState under its mutex. A save touches the file first and changes the memory copy only
 * when that succeeds, so a failed save keeps the previous preference.
 */
#include "printing/cups/preferred_store.h"

#include "printing/common/settings_file.h"

namespace kuvari::printing::cups {

Result<std::filesystem::path> preferred_path() {
  return common::settings_file_path(kPreferredFileName);
}

std::optional<common::CupsPreferred> load_preferred() {
  return common::load_data_file<common::CupsPreferred>(kPreferredFileName, common::decode_cups_preferred);
}

Result<void> save_preferred(const std::optional<common::CupsPreferred>& preferred) {
  return common::save_data_file(kPreferredFileName,
                                preferred ? std::optional<Json>(common::to_json(*preferred)) : std::nullopt);
}

std::optional<common::CupsPreferred> current_preferred(CupsPrinterState& state) {
  std::lock_guard lock(state.mutex);
  // An empty copy is reloaded from the file on every call, so a cleared preference rereads the
  // file each time.
  if (!state.preferred) state.preferred = load_preferred();
  return state.preferred;
}

Result<void> store_preferred(CupsPrinterState& state, const std::optional<common::CupsPreferred>& preferred) {
  // The file is written outside the lock, and memory is updated only after the write succeeds.
  if (auto saved = save_preferred(preferred); !saved) return saved;
  std::lock_guard lock(state.mutex);
  state.preferred = preferred;
  return {};
}

}  // namespace kuvari::printing::cups
