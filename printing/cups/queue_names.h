#pragma once
// Queue names that reach the CUPS tools.
#include <string>
#include <string_view>

#include "base/result.h"

namespace kuvari::printing::cups {

// Refuses what CUPS cannot hold as a queue name (blank, over 127 bytes,
// spaces or control characters, / \ ? ' " # @) and names that begin with
// "-", which the tools would read as an option.
Result<void> check_queue_name(std::string_view name);

// A queue name for a new queue made from a display name: ASCII letters and
// digits with single "_" between runs; "Kuvari_Thermal" when nothing is left,
// "P_" before a leading digit.
std::string queue_name_for(std::string_view display_name);

}  // namespace kuvari::printing::cups
