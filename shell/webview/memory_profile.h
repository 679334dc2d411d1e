#pragma once
// Engine settings for one long-lived single-page app served from memory.
#include <webkit2/webkit2.h>

namespace kuvari::shell {

// A context whose web process checks its own memory use rarely (see the .cpp); the caller owns it.
WebKitWebContext* new_single_page_context();
void tune_context_for_single_page_app(WebKitWebContext* context);
void tune_settings_for_single_page_app(WebKitSettings* settings);

}  // namespace kuvari::shell
