#include "shell/webview/audio_output.h"

#include <glib.h>

#include <string>

namespace kuvari::shell {

// Without a sound server GStreamer's automatic sink tries JACK, whose client opens a shared metadata
// database (/dev/shm/jack_db-<uid>). A process killed while holding its lock leaves it locked, and the
// web process then waits on it for ever at the next new-order tone: the page freezes and no order is
// accepted again. The tone never needs JACK; the web processes inherit this environment.
void keep_audio_off_jack() {
  std::string ranks = "jackaudiosink:NONE";
  if (const char* current = g_getenv("GST_PLUGIN_FEATURE_RANK"); current != nullptr && *current != '\0') {
    ranks = std::string(current) + "," + ranks;
  }
  g_setenv("GST_PLUGIN_FEATURE_RANK", ranks.c_str(), TRUE);
}

}  // namespace kuvari::shell
