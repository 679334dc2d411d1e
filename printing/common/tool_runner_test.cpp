#include "printing/common/tool_runner.h"

#include <gtest/gtest.h>

namespace kuvari::common {
namespace {

TEST(ToolRunner, CapturesBothStreamsAndExitCode) {
  auto result = run_tool("sh", {"-c", "printf 'out\\377'; printf err >&2; exit 3"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exit_code, 3);
  EXPECT_EQ(result->out, "out\xEF\xBF\xBD");
  EXPECT_EQ(result->err, "err");
}

TEST(ToolRunner, ArgumentsAreNotInterpreted) {
  auto result = run_tool("printf", {"%s|", "$HOME; rm -rf /", "-x"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->out, "$HOME; rm -rf /|-x|");
}

TEST(ToolRunner, MissingToolIsAnError) {
  auto result = run_tool("kuvari-no-such-tool", {});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "No such file or directory");
}

}  // namespace
}  // namespace kuvari::common
