#include "shell/webview/memory_profile.h"

namespace kuvari::shell {

void tune_context_for_single_page_app(WebKitWebContext* context) {
  // The assets come from our own scheme handler, already in memory: a browser's
  // resource and page caches only hold second copies of them.
  webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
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
