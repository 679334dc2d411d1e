#include "shell/webview/memory_profile.h"

namespace kuvari::shell {

// The engine's memory-pressure check parses /proc/self/smaps of the web process, some 25 ms of work
// every 30 s by default: the largest single cost of a board left idle. One page that grows slowly
// needs it far less often.
constexpr unsigned kMemoryCheckSeconds = 300;

WebKitWebContext* new_single_page_context() {
  WebKitMemoryPressureSettings* memory = webkit_memory_pressure_settings_new();
  webkit_memory_pressure_settings_set_poll_interval(memory, kMemoryCheckSeconds);
  auto* context =
      WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "memory-pressure-settings", memory, nullptr));
  webkit_memory_pressure_settings_free(memory);
  return context;
}

void tune_context_for_single_page_app(WebKitWebContext* context) {
  // Not the document viewer's model, which turns the HTTP cache off: the board's order poll is
  // revalidated by the cache (the platform answers 304 to an unchanged list) instead of fetched
  // whole. On the board with demo data both models measured about 200-210 MiB PSS.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
}

void tune_settings_for_single_page_app(WebKitSettings* settings) {
  // The app never navigates back to an earlier document, so the back-forward
  // cache would only keep dead pages alive.
  webkit_settings_set_enable_page_cache(settings, FALSE);
  // Forms and tables gain nothing from GPU compositing, which costs a GL
  // context and its buffers in the web process (tens of MiB under a software
  // renderer such as Xvfb's).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
}

}  // namespace kuvari::shell
