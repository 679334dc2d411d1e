/*
 * Checks that every control byte, including NUL and DEL, is escaped while printable ASCII and
 * bytes beyond ASCII pass through unchanged.
 */
#include "local-platform/http/log_text.h"

#include <gtest/gtest.h>

namespace kuvari::local_platform {

TEST(LogText, ControlCharactersCannotStartALine) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"GET /v1/admin/x", "GET /v1/admin/x"},
      {"GET /a\n[erro] forjado", "GET /a\\x0a[erro] forjado"},
      {"GET /a\r\x1b[31m", "GET /a\\x0d\\x1b[31m"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"delete\x7f", "delete\\x7f"},
      {"São Paulo", "São Paulo"},  // text beyond ASCII stays as it is
  };
  // The expected text is streamed with a failure so that the broken case can be told apart.
  for (const auto& c : cases) EXPECT_EQ(log_text(c.in), c.out) << c.out;
}

}  // namespace kuvari::local_platform
