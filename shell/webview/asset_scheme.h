#pragma once
// The kuvari:// scheme: the embedded UI served from memory at kuvari://app/.
#include <webkit2/webkit2.h>

namespace kuvari::shell {

// Registers the scheme on `context` as secure and CORS-enabled.
void register_asset_scheme(WebKitWebContext* context);

}  // namespace kuvari::shell
