#pragma once
#include "printing/common/command_set.h"

namespace kuvari::printing::prefs {

// print_get_stations, print_set_stations.
printing::CommandSet stations_commands();

}  // namespace kuvari::printing::prefs
