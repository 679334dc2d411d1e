#pragma once
// The decoded arguments are the transports' vocabulary; the bridge fills them.
#include "printing/common/command_set.h"

namespace kuvari::shell {

using common::ArgValue;
using common::CommandArgs;

}  // namespace kuvari::shell
