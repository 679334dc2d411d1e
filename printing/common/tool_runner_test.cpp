/*
 * Tests run_tool and the launcher helpers against real programs run through sh, printf and sleep.
 * They cover output capture and decoding, literal arguments, spawn and wait errors, the time
 * limit, a tool whose child keeps its pipes, launcher streams and status, and refusal when no
 * reaper thread can be started. ToolTimeLimit and the reaper-starter test change process-wide
 * settings and restore them afterwards.
 */
#include "printing/common/tool_runner.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <system_error>

#include "printing/common/testing/temp_home.h"
#include "printing/common/text.h"

namespace kuvari::printing {
namespace {

TEST(ToolRunner, CapturesBothStreamsAndExitCode) {
  // \377 is not valid UTF-8, so after decoding out ends in U+FFFD.
  auto result = run_tool("sh", {"-c", "printf 'out\\377'; printf err >&2; exit 3"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exit_code, 3);
  EXPECT_EQ(result->out, "out\xEF\xBF\xBD");
  EXPECT_EQ(result->err, "err");
}

TEST(ToolRunner, ArgumentsAreNotInterpreted) {
  // No shell sees the arguments, so $HOME and the semicolon stay literal and -x is just another
  // value for the format.
  auto result = run_tool("printf", {"%s|", "$HOME; rm -rf /", "-x"});
  ASSERT_TRUE(result);
  EXPECT_EQ(result->out, "$HOME; rm -rf /|-x|");
}

TEST(ToolRunner, MissingToolIsAnError) {
  auto result = run_tool("kuvari-no-such-tool", {});
  ASSERT_FALSE(result);
  // posix_spawnp gives ENOENT for a program not found on PATH, surfaced as its strerror text.
  EXPECT_EQ(result.error(), "No such file or directory");
}

// Kills the background process a test script reported on its output.
void kill_reported(const std::string& pid_text) {
  // The echoed pid ends in a newline, which trim removes before stoi.
  const std::string pid = trim(pid_text);
  ASSERT_FALSE(pid.empty());
  ::kill(std::stoi(pid), SIGKILL);
}

TEST(ToolRunner, AnswersWhenTheToolEndsThoughItsChildKeepsTheOutput) {
  // Before, the runner read until every holder closed the pipe: five minutes here.
  auto result = run_tool("sh", {"-c", "sleep 300 & echo $!; echo done >&2; exit 2"});
  ASSERT_TRUE(result);
  // The background sleep is killed so it does not outlive the test.
  kill_reported(result->out);
  EXPECT_EQ(result->exit_code, 2);
  EXPECT_EQ(result->err, "done\n");
}

class ToolTimeLimit : public ::testing::Test {
 protected:
  void SetUp() override { set_tool_time_limit(std::chrono::milliseconds(300)); }
  void TearDown() override { set_tool_time_limit(kDefaultToolTimeLimit); }
};

TEST_F(ToolTimeLimit, AToolThatNeverAnswersIsKilled) {
  // The second script closes both outputs, so collect has nothing to poll and falls back to timed
  // exit checks.
  for (const char* script : {"sleep 300", "exec >&- 2>&-; sleep 300", "echo partial; sleep 300"}) {
    auto result = run_tool("sh", {"-c", script});
    ASSERT_FALSE(result) << script;
    // 300 is not a whole number of seconds, so the message shows ms.
    EXPECT_EQ(result.error(), "sh não respondeu em 300 ms e foi interrompido") << script;
  }
  EXPECT_EQ(tool_timed_out_message("lp", std::chrono::seconds(60)), "lp não respondeu em 60 s e foi interrompido");
}

TEST(ToolRunner, AFailedWaitIsNotASuccess) {
  // With SIGCHLD ignored the system reaps the child itself and waitpid fails.
  auto* previous = std::signal(SIGCHLD, SIG_IGN);
  auto result = run_tool("sh", {"-c", "exit 0"});
  std::signal(SIGCHLD, previous);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), std::strerror(ECHILD));
}

TEST(Launcher, GivesItsStatusWithItsOutputClosed) {
  // Within the default 5 s wait the launcher's exit status comes back.
  EXPECT_EQ(run_launcher("sh", {"-c", "exit 5"}).value(), std::optional<int>(5));
  // Nothing it starts can hold our output or our terminal.
  auto closed = run_launcher(
      "sh",
      {"-c", R"sh([ "$(readlink /proc/$$/fd/1)" = /dev/null ] && [ "$(readlink /proc/$$/fd/2)" = /dev/null ])sh"});
  EXPECT_EQ(closed.value(), std::optional<int>(0));
}

TEST(Launcher, OneThatStaysInTheForegroundIsLeftRunning) {
  // sleep 2 outlives the 100 ms wait, so the result is nullopt and the background reaper takes
  // over.
  auto status = run_launcher("sh", {"-c", "sleep 2"}, std::chrono::milliseconds(100));
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, std::nullopt);
  // A spawn failure happens before any waiting, so it is an error rather than nullopt.
  EXPECT_EQ(run_launcher("kuvari-no-such-tool", {}).error(), "No such file or directory");
}

TEST(Launcher, NoThreadForItsReaperIsAFailureAndStartsNothing) {
  // Before, the thread error escaped from the link-click handler after the launcher had started.
  testing_support::TempHome home;
  const auto started = home.root() / "started";
  const std::string script = "touch '" + started.string() + "'";
  // Makes Reaper::start fail the way std::thread does when no thread can be had.
  set_reaper_starter([](std::function<void()>) {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  });
  const auto detached = spawn_detached("sh", {"-c", script});
  const auto waited = run_launcher("sh", {"-c", script});
  // Empty restores the detached std::thread starter for later tests.
  set_reaper_starter({});
  const std::string refusal = std::make_error_code(std::errc::resource_unavailable_try_again).message();
  ASSERT_FALSE(detached);
  EXPECT_EQ(detached.error(), refusal);
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error(), refusal);
  // The marker file is absent, so neither launcher was spawned once its reaper failed.
  EXPECT_FALSE(std::filesystem::exists(started));
}

}  // namespace
}  // namespace kuvari::printing
