#pragma once
// The brand (logo on the page's background) over the web view from the first
// frame of the window until the page has loaded, instead of a blank window
// while the web process starts. The page's own splash takes over from there.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace kuvari::shell {

// Returns the widget to put in the window: `view` under the cover.
GtkWidget* cover_until_loaded(WebKitWebView* view);

}  // namespace kuvari::shell
