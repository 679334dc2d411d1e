#pragma once
// The system's handler for links: one file per OS, chosen by CMake.

namespace kuvari::shell {

// The tool that opens a URL in the user's browser, mail or phone application.
const char* system_opener();

}  // namespace kuvari::shell
