#pragma once
// Where the web page's sound (the new-order tone) may go.

namespace kuvari::shell {

// Keeps the web processes' automatic audio sink away from JACK; call before the first web process starts.
void keep_audio_off_jack();

}  // namespace kuvari::shell
