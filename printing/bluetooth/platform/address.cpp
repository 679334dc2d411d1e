/*
 * Normalises address text so that colon and dash separators, and any letter case, compare equal.
 */
#include "printing/bluetooth/platform/address.h"

namespace kuvari::printing::bluetooth::platform {

std::string normalise_address(std::string_view address) {
  // Only the first 31 bytes are kept, so two addresses that differ only after byte 31 compare
  // equal.
  std::string out(address.substr(0, 31));
  for (char& c : out) {
    if (c == ':')
      c = '-';
    else if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool addresses_equal(std::string_view a, std::string_view b) {
  return normalise_address(a) == normalise_address(b);
}

}  // namespace kuvari::printing::bluetooth::platform
