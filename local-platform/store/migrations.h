#pragma once
// Versioned schema changes, applied in order at start-up.
#include "local-platform/store/sqlite.h"

namespace kuvari::local_platform::store {

// Brings the database to the newest schema; returns the version reached.
int migrate(Db& db);

}  // namespace kuvari::local_platform::store
