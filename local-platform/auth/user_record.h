#pragma once
// A user as the hosted sign-in service shows it.
#include <string>

#include "base/result.h"
#include "local-platform/store/auth_store.h"

namespace kuvari::local_platform::auth {

// Throws AuthError 404 "user_not_found" for an unknown id.
Json user_record(store::AuthStore& store, const std::string& user_id);

}  // namespace kuvari::local_platform::auth
