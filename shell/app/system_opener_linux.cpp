/*
 * On Linux, links are opened with the desktop's xdg-open tool.
 */
#include "shell/app/system_opener.h"

namespace kuvari::shell {

const char* system_opener() {
  return "xdg-open";
}

}  // namespace kuvari::shell
