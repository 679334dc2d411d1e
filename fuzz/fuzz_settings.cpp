// The settings files' records: the text of a file is read strictly and decoded as each kind of record. A
// decoder refuses with its reason and never throws; a record it accepts and the length check keeps is written
// as the file would be (pretty JSON, under the size a file may have to be read at all) and reads back the same.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "printing/common/json_decode.h"
#include "printing/common/records.h"
#include "printing/common/settings_file.h"

namespace {

using namespace kuvari::printing;
using kuvari::Json;
using kuvari::Result;

void check(bool ok) {
  if (!ok) std::abort();
}

template <class Record>
void check_round_trip(const Json& document, Result<Record> (*decode)(const Json&)) {
  Result<Record> record = kuvari::fail("not run");
  try {
    record = decode(document);
  } catch (...) {
    check(false);
  }
  if (!record) {
    check(!record.error().empty());
    return;
  }
  if (!check_lengths(*record)) return;
  const std::string written = pretty_json(to_json(*record));
  check(written.size() <= kMaxSettingsFileBytes);
  auto reread = parse_strict(written);
  check(reread.has_value());
  auto again = decode(*reread);
  check(again.has_value() && *again == *record && check_lengths(*again).has_value());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto document = parse_strict({reinterpret_cast<const char*>(data), size});
  if (!document) {
    check(!document.error().empty());
    return 0;
  }
  check_round_trip(*document, decode_print_prefs);
  check_round_trip(*document, decode_usb_preferred);
  check_round_trip(*document, decode_cups_preferred);
  check_round_trip(*document, decode_preferred_device);
  return 0;
}
