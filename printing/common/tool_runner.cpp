/*
 * Runs external programs through posix_spawnp with no shell. run_tool connects stdout and stderr
 * to close-on-exec pipes, then collect alternates between polling the pipes through Capture and
 * non-blocking waitpid, returning once the tool has ended and nothing more is ready, or nullopt at
 * the deadline, after which the tool is killed and reaped. Launchers go through spawn_launcher
 * with /dev/null on all three streams in a new session; a Reaper thread is started before each
 * launcher so that one still running later can be reaped in the background. The time limit is a
 * process-wide atomic read at each run.
 */
#include "printing/common/tool_runner.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <future>
#include <system_error>
#include <thread>
#include <utility>

#include "base/unique_fd.h"
#include "printing/common/text.h"

extern char** environ;

namespace kuvari::printing {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Kept as a raw count in an atomic so tests can change the limit while other threads read it.
std::atomic<milliseconds::rep> g_time_limit_ms{kDefaultToolTimeLimit.count()};

// Longest pause between checks whether the tool itself has ended while its
// output is still held open by something it started.
constexpr milliseconds kExitCheckInterval{20};

std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  // posix_spawnp takes char* arrays; the pointers come from program and args, so the vector is
  // only valid while those strings live.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  // The null terminator that an exec-style argument array needs.
  argv.push_back(nullptr);
  return argv;
}

int poll_ms(Clock::time_point deadline, milliseconds cap) {
  auto left = std::chrono::duration_cast<milliseconds>(deadline - Clock::now());
  // A passed deadline becomes a non-blocking poll and the cap bounds each wait: 5 ms left with a
  // 20 ms cap gives 5, 2 s left gives 20.
  return static_cast<int>(std::clamp(left, milliseconds{0}, cap).count());
}

// The wait status once `pid` has ended, nullopt while it runs.
Result<std::optional<int>> reap(pid_t pid, bool block) {
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(pid, &status, block ? 0 : WNOHANG);
    if (r == pid) return status;
    if (r == 0) return std::nullopt;
    // EINTR retries; any other error, such as ECHILD when the child was already reaped elsewhere,
    // becomes a failure rather than a status.
    if (errno != EINTR) return fail(std::strerror(errno));
  }
}

int exit_code_of(int status) {
  // A child ended by a signal maps to -1, the value ToolOutput uses for that case.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

ReaperStarter g_reaper_starter;  // set by tests only, before any launcher runs

void start_std_thread(std::function<void()> body) {
  // Detached because nothing joins it; the thread ends when its reap returns or when it is handed
  // -1.
  std::thread(std::move(body)).detach();
}

// A thread that reaps the launcher whose pid it is handed later. It starts
// before the launcher does: when no thread can be had, nothing is started.
class Reaper {
 public:
  static Result<Reaper> start() {
    Reaper reaper;
    // The future is taken before the thread starts, and the thread blocks on pid.get() until watch
    // or the destructor sets a value.
    std::shared_future<pid_t> pid = reaper.pid_.get_future().share();
    try {
      (g_reaper_starter ? g_reaper_starter : ReaperStarter(start_std_thread))([pid] {
        if (const pid_t child = pid.get(); child > 0) (void)reap(child, true);
      });
    } catch (const std::system_error& error) {
      return fail(error.code().message());
    }
    return reaper;
  }
  // The moved-from object is marked handed so its destructor does not set a promise whose state it
  // no longer owns.
  Reaper(Reaper&& other) noexcept : pid_(std::move(other.pid_)), handed_(std::exchange(other.handed_, true)) {}
  Reaper& operator=(Reaper&&) = delete;
  // Without a launcher to watch, the thread ends at once.
  ~Reaper() {
    // -1 releases the waiting thread without reaping anything, as when the spawn failed or the
    // launcher ended within its wait.
    if (!handed_) pid_.set_value(-1);
  }
  void watch(pid_t pid) {
    handed_ = true;
    pid_.set_value(pid);
  }

 private:
  Reaper() = default;
  std::promise<pid_t> pid_;
  bool handed_ = false;
};

class Capture {
 public:
  // Both descriptors start polled for POLLIN; a finished stream is switched off by setting its fd
  // to -1, which poll skips.
  Capture(int out_fd, int err_fd) : fds_{{{out_fd, POLLIN, 0}, {err_fd, POLLIN, 0}}} {}

  bool open() const { return open_count_ > 0; }

  // Waits at most `wait_ms` for output; false when nothing came.
  Result<bool> read_some(int wait_ms) {
    const int ready = ::poll(fds_.data(), fds_.size(), wait_ms);
    // An interrupted poll counts as progress so the caller just loops again.
    if (ready < 0) return errno == EINTR ? Result<bool>(true) : fail(std::strerror(errno));
    if (ready == 0) return false;
    char buffer[8192];
    for (std::size_t i = 0; i < fds_.size(); ++i) {
      // revents also reports POLLHUP, so a closed pipe reaches read and gets its 0 below.
      if (fds_[i].fd < 0 || fds_[i].revents == 0) continue;
      const ssize_t n = ::read(fds_[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        text_[i].append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        fds_[i].fd = -1;
        --open_count_;
      }
    }
    return true;
  }

  std::string& out() { return text_[0]; }
  std::string& err() { return text_[1]; }

 private:
  std::array<pollfd, 2> fds_;
  std::array<std::string, 2> text_;
  int open_count_ = 2;
};

// Collects output until the tool has ended and nothing more is ready.
// nullopt: the deadline passed first.
Result<std::optional<int>> collect(pid_t pid, Capture& capture, Clock::time_point deadline) {
  std::optional<int> status;
  milliseconds pause{1};
  for (;;) {
    if (capture.open()) {
      // Before the tool has ended, reads wait at most 20 ms so the exit check runs often; once it
      // has ended, a zero wait only drains what is already buffered.
      auto got = capture.read_some(poll_ms(deadline, status ? milliseconds{0} : kExitCheckInterval));
      if (!got) return fail(got.error());
      if (*got) continue;
      if (status) return status;  // ended; what it started keeps the pipes
    } else if (status) {
      return status;
    }
    auto reaped = reap(pid, false);
    if (!reaped) return fail(reaped.error());
    status = *reaped;
    // A status just obtained loops back so output still in the pipes is drained before returning.
    if (status) continue;
    if (Clock::now() >= deadline) return std::nullopt;
    // With both pipes closed there is nothing to poll, so the loop backs off between exit checks:
    // 1, 2, 4, 8, then 10 ms.
    if (!capture.open()) {
      std::this_thread::sleep_for(pause);
      pause = std::min(pause * 2, milliseconds{10});
    }
  }
}

Result<pid_t> spawn(const std::string& program, const std::vector<std::string>& args,
                    posix_spawn_file_actions_t& actions, short flags) {
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  if (flags != 0) posix_spawnattr_setflags(&attributes, flags);
  auto argv = argv_of(program, args);
  pid_t pid = 0;
  // The child gets this process's environment, and PATH from it drives the program lookup.
  const int rc = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  // The actions are destroyed here, so callers must not use them after calling spawn.
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number instead of setting errno.
  if (rc != 0) return fail(std::strerror(rc));
  return pid;
}

// A launcher in its own session, with nothing to read from or write to.
Result<pid_t> spawn_launcher(const std::string& program, const std::vector<std::string>& args) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // POSIX_SPAWN_SETSID puts the launcher in a new session, with no controlling terminal shared
  // with us.
  return spawn(program, args, actions, POSIX_SPAWN_SETSID);
}

}  // namespace

void set_tool_time_limit(milliseconds limit) {
  g_time_limit_ms.store(limit.count());
}

milliseconds tool_time_limit() {
  return milliseconds{g_time_limit_ms.load()};
}

std::string tool_timed_out_message(std::string_view program, milliseconds limit) {
  const std::string span =
      limit.count() % 1000 == 0 ? fmt::format("{} s", limit.count() / 1000) : fmt::format("{} ms", limit.count());
  return fmt::format("{} não respondeu em {} e foi interrompido", program, span);
}

Result<ToolOutput> run_tool(const std::string& program, const std::vector<std::string>& args) {
  return run_tool(program, args, tool_time_limit());
}

Result<ToolOutput> run_tool(const std::string& program, const std::vector<std::string>& args, milliseconds limit) {
  int out_fds[2] = {-1, -1};
  int err_fds[2] = {-1, -1};
  // O_CLOEXEC keeps these pipe ends out of the tool; only the dup2 copies on 1 and 2 survive exec.
  if (::pipe2(out_fds, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  UniqueFd out_read(out_fds[0]), out_write(out_fds[1]);
  if (::pipe2(err_fds, O_CLOEXEC) != 0) return fail(std::strerror(errno));
  UniqueFd err_read(err_fds[0]), err_write(err_fds[1]);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out_write.get(), 1);
  posix_spawn_file_actions_adddup2(&actions, err_write.get(), 2);
  auto pid = spawn(program, args, actions, 0);
  if (!pid) return fail(pid.error());
  // Our write ends are closed so end of file arrives once the tool and anything it started close
  // theirs.
  out_write.reset();
  err_write.reset();

  Capture capture(out_read.get(), err_read.get());
  auto status = collect(*pid, capture, Clock::now() + limit);
  // Covers both a failed collect and a passed deadline; the kill and blocking reap leave no
  // timed-out tool running or unreaped.
  if (!status || !*status) {
    ::kill(*pid, SIGKILL);
    (void)reap(*pid, true);
    if (!status) return fail(status.error());
    return fail(tool_timed_out_message(program, limit));
  }
  ToolOutput result;
  result.exit_code = exit_code_of(**status);
  result.out = utf8_lossy(capture.out());
  result.err = utf8_lossy(capture.err());
  return result;
}

void set_reaper_starter(ReaperStarter start) {
  g_reaper_starter = std::move(start);
}

Result<std::optional<int>> run_launcher(const std::string& program, const std::vector<std::string>& args,
                                        milliseconds wait) {
  auto reaper = Reaper::start();
  if (!reaper) return fail(reaper.error());
  auto pid = spawn_launcher(program, args);
  if (!pid) return fail(pid.error());
  const auto deadline = Clock::now() + wait;
  milliseconds pause{1};
  for (;;) {
    auto reaped = reap(*pid, false);
    if (!reaped) return fail(reaped.error());
    // Ended within wait: the reaper is destroyed unhanded and its thread exits on -1.
    if (*reaped) return exit_code_of(**reaped);
    if (Clock::now() >= deadline) break;
    // Sleeps 1, 2, 4, 8, 16, then 20 ms per round, while pause keeps doubling past the cap.
    std::this_thread::sleep_for(std::min(pause, milliseconds{20}));
    pause *= 2;
  }
  // Only a launcher still running after wait is handed to the background thread, which blocks in
  // waitpid until it ends.
  reaper->watch(*pid);
  return std::optional<int>();
}

Result<void> spawn_detached(const std::string& program, const std::vector<std::string>& args) {
  auto reaper = Reaper::start();
  if (!reaper) return fail(reaper.error());
  auto pid = spawn_launcher(program, args);
  if (!pid) return fail(pid.error());
  reaper->watch(*pid);
  return {};
}

}  // namespace kuvari::printing
