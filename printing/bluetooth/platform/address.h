#pragma once
// Bluetooth addresses arrive as "00:11:22:aa:bb:cc" or "00-11-22-AA-BB-CC";
// lookups compare one normalised form.
#include <string>
#include <string_view>

namespace kuvari::printing::bluetooth::platform {

// At most the first 31 bytes, ":" → "-", ASCII letters upper-cased.
std::string normalise_address(std::string_view address);

bool addresses_equal(std::string_view a, std::string_view b);

}  // namespace kuvari::printing::bluetooth::platform
