/*
 * Checks prepare_process in forked children, so closing standard descriptors and changing SIGPIPE
 * never touch the test runner; each child reports what it found through its exit status.
 */
#include "shell/app/process_setup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <vector>

namespace kuvari::shell {
namespace {

// Compares device numbers and the character-device type rather than a path, since a descriptor has
// no name to compare.
bool is_dev_null(int fd) {
  struct stat seen {
  }, null{};
  return ::fstat(fd, &seen) == 0 && ::stat("/dev/null", &null) == 0 && seen.st_rdev == null.st_rdev &&
         S_ISCHR(seen.st_mode);
}

// Runs prepare_process() in a child whose `closed` descriptors are closed;
// the child's exit status says what it found.
int prepare_with_closed(const std::vector<int>& closed) {
  const pid_t child = ::fork();
  if (child == 0) {
    for (int fd : closed) ::close(fd);
    prepare_process();
    for (int fd : closed) {
      // Exit code 10 + fd names the descriptor left unreopened, e.g. 12 for stderr.
      if (!is_dev_null(fd)) ::_exit(10 + fd);
    }
    // Exit code 20 means SIGPIPE is not ignored; 0 means every check passed.
    struct sigaction pipe_action {};
    ::sigaction(SIGPIPE, nullptr, &pipe_action);
    ::_exit(pipe_action.sa_handler == SIG_IGN ? 0 : 20);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A child killed by a signal gives -1, which never equals the expected 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PrepareProcess, ClosedStandardStreamsLandOnDevNull) {
  const std::vector<std::vector<int>> cases{{}, {0}, {1}, {2}, {0, 2}, {0, 1, 2}};
  for (const auto& closed : cases) {
    EXPECT_EQ(prepare_with_closed(closed), 0) << "closed descriptors: " << testing::PrintToString(closed);
  }
}

}  // namespace
}  // namespace kuvari::shell
