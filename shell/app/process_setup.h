#pragma once
// What the process needs before anything else runs.

namespace kuvari::shell {

// Standard streams that were closed at start are reopened on /dev/null, so
// that the next file opened never lands on fd 0, 1 or 2; SIGPIPE is ignored
// (a closed pipe is a write error, not the end of the process).
void prepare_process();

}  // namespace kuvari::shell
