/*
 * Runs a throwaway CUPS scheduler for tests and lets them steer its backend through files. The
 * constructor lays out a private folder tree, writes both configuration files, installs the
 * capture backend, points CUPS_SERVER at the private socket, forks cupsd and polls until lpstat
 * gets an answer. The destructor stops the daemon and puts CUPS_SERVER back. Controls such as
 * hold_jobs, backend_reports, announce and reset only create or delete marker files under the
 * root, meant for the backend script, while captured and held poll the captures folder.
 * StandInTools swaps PATH for a folder of logging shell scripts in the same scoped way.
 */
#include "printing/cups/testing/private_cupsd.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#include "printing/common/tool_runner.h"

namespace kuvari::printing::cups::testing {
namespace fs = std::filesystem;
namespace {

// Overwrites the whole file and then sets the mode explicitly, so the result does not depend on
// the umask or on an earlier copy of the file.
void write_file(const fs::path& path, const std::string& text, fs::perms perms = fs::perms(0644)) {
  std::ofstream(path, std::ios::binary) << text;
  fs::permissions(path, perms);
}

// A missing or unreadable file gives an empty string.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Searching resumes after the inserted text, so a replacement that contains `from` is not replaced
// again: replacing "@" with "@@" in "a@b" gives "a@@b" and stops.
std::string replace(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

fs::path fixture_dir() {
  return KUVARI_CUPS_FIXTURE_DIR;
}

// A tool that could not be run at all comes back with exit code -1 and the runner's error text in
// `err`.
ToolRun run(const std::string& program, const std::vector<std::string>& args) {
  auto result = printing::run_tool(program, args);
  if (!result) return ToolRun{-1, "", result.error()};
  return ToolRun{result->exit_code, result->out, result->err};
}

// Order matters: the tree and configuration must exist before launch, and CUPS_SERVER must name
// the socket before wait_until_ready runs lpstat.
PrivateCupsd::PrivateCupsd() {
  // The backend runs as the spooler's user and must reach its folder.
  fs::permissions(root_, fs::perms(0755));
  for (auto sub : {"etc/ppd", "spool", "state", "cache", "tmp", "log", "bin/backend", "captures"})
    fs::create_directories(root_ / sub);
  // Mode 01777 lets the backend, running as another user, create capture files here, while the
  // sticky bit keeps users from deleting each other's files.
  fs::permissions(root_ / "captures", fs::perms(01777));
  // ServerBin points at root/bin, so the system's helper folders are linked in where they exist,
  // while the backend folder stays private.
  for (auto sub : {"daemon", "filter", "driver", "notifier", "monitor"})
    if (fs::exists(fs::path("/usr/lib/cups") / sub))
      fs::create_directory_symlink(fs::path("/usr/lib/cups") / sub, root_ / "bin" / sub);
  write_configuration();
  install_backend();
  // The caller's CUPS_SERVER is saved so the destructor can restore it, or unset it when there was
  // none.
  if (const char* old = std::getenv("CUPS_SERVER")) {
    had_previous_server_ = true;
    previous_server_ = old;
  }
  ::setenv("CUPS_SERVER", socket().c_str(), 1);
  launch();
  // Readiness is only awaited when launch itself succeeded; on a timeout the daemon's error log
  // and its redirected output both go into the message.
  if (start_error_.empty() && !wait_until_ready(15000))
    start_error_ =
        "cupsd did not answer: " + read_file(root_ / "log" / "error_log") + read_file(root_ / "log" / "cupsd.out");
}

PrivateCupsd::~PrivateCupsd() {
  stop();
  if (had_previous_server_)
    ::setenv("CUPS_SERVER", previous_server_.c_str(), 1);
  else
    ::unsetenv("CUPS_SERVER");
}

// SIGCONT comes first because a daemon stopped by pause() would not act on SIGTERM until
// continued. It then polls up to 100 times, 50 ms apart (about 5 s), before sending SIGKILL and
// reaping the child.
void PrivateCupsd::stop() {
  if (pid_ > 0) {
    ::kill(pid_, SIGCONT);
    ::kill(pid_, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && ::waitpid(pid_, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (::waitpid(pid_, &status, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
    }
  }
  // Resetting pid_ turns a second stop(), pause() and resume() into no-ops.
  pid_ = -1;
}

// Uses the same root, so the configuration and every file under it are kept across the restart.
void PrivateCupsd::restart() {
  stop();
  start_error_.clear();
  launch();
  if (start_error_.empty() && !wait_until_ready(15000)) start_error_ = "cupsd did not answer after a restart";
}

void PrivateCupsd::pause() const {
  if (pid_ > 0) ::kill(pid_, SIGSTOP);
}

void PrivateCupsd::resume() const {
  if (pid_ > 0) ::kill(pid_, SIGCONT);
}

// An empty marker file named hold-<queue> is the whole signal; release_jobs deletes it and ignores
// a missing file.
void PrivateCupsd::hold_jobs(const std::string& queue) const {
  write_file(root_ / ("hold-" + queue), "");
}

void PrivateCupsd::release_jobs(const std::string& queue) const {
  std::error_code ec;
  fs::remove(root_ / ("hold-" + queue), ec);
}

// Polls every 10 ms for a capture named <queue>-….held; the do-while scans at least once, so a
// zero timeout still checks the folder.
bool PrivateCupsd::held(const std::string& queue, int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  do {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_ / "captures", ec)) {
      const std::string name = entry.path().filename().string();
      if (name.starts_with(queue + "-") && name.ends_with(".held")) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  } while (std::chrono::steady_clock::now() < deadline);
  return false;
}

// Listen takes the socket path, and both locations allow everyone, so lpadmin and cancel in
// reset() need no credentials.
void PrivateCupsd::write_configuration() const {
  const fs::path etc = root_ / "etc";
  write_file(etc / "cupsd.conf", fmt::format(R"(Listen {}
LogLevel warn
Browsing No
WebInterface No
PreserveJobHistory Yes
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
)",
                                             socket().string()));
  // Every folder the daemon writes to lies under the root; only DataDir is the system one.
  write_file(etc / "cups-files.conf", fmt::format(R"(ServerRoot {0}/etc
RequestRoot {0}/spool
StateDir {0}/state
CacheDir {0}/cache
TempDir {0}/tmp
ServerBin {0}/bin
DataDir /usr/share/cups
AccessLog {0}/log/access_log
ErrorLog {0}/log/error_log
PageLog {0}/log/page_log
)",
                                                  root_.string()));
}

void PrivateCupsd::install_backend() const {
  const fs::path backend = root_ / "bin" / "backend";
  // The fixture script gets the real root folder in place of @ROOT@ and is made executable.
  write_file(backend / "capture", replace(read_file(fixture_dir() / "capture_backend.sh"), "@ROOT@", root_.string()),
             fs::perms(0755));
  fs::create_symlink("capture", backend / "usb");
}

// All paths are built before fork, so the child only hands ready strings to open and exec.
void PrivateCupsd::launch() {
  const pid_t parent = ::getpid();
  const std::string conf = (root_ / "etc" / "cupsd.conf").string();
  const std::string files = (root_ / "etc" / "cups-files.conf").string();
  const std::string out = (root_ / "log" / "cupsd.out").string();
  pid_ = ::fork();
  if (pid_ < 0) {
    start_error_ = "fork failed";
    return;
  }
  // The child asks to be killed when the parent dies, then exits if getppid shows the parent
  // already died before that request took effect. cupsd runs with -f in the foreground, so pid_ is
  // the daemon itself, with stdout and stderr in log/cupsd.out; exit status 127 marks a failed
  // exec.
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(1);
    int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::execlp("cupsd", "cupsd", "-f", "-c", conf.c_str(), "-s", files.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

// Returns false as soon as the child has exited, for example after a failed exec; otherwise ready
// means the socket file exists and lpstat -r exits 0 without saying "not running", checked every
// 25 ms.
bool PrivateCupsd::wait_until_ready(int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) return false;
    if (fs::exists(socket())) {
      auto r = run("lpstat", {"-r"});
      if (r.exit_code == 0 && r.out.find("not running") == std::string::npos) return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  return false;
}

void PrivateCupsd::announce(const std::vector<std::pair<std::string, std::string>>& devices) const {
  std::string text;
  for (const auto& [klass, uri] : devices) text += klass + " " + uri + "\n";
  write_file(root_ / "announce", text);
}

// Each queue has its own says-<queue> and exit-<queue> files, overwritten on each call.
void PrivateCupsd::backend_reports(const std::string& queue, const std::string& says, int exit_status) const {
  write_file(root_ / ("says-" + queue), says);
  write_file(root_ / ("exit-" + queue), std::to_string(exit_status));
}

void PrivateCupsd::reset() const {
  // Resuming first lets a paused daemon answer the lpstat, cancel and lpadmin calls below.
  resume();
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec))
    if (entry.path().filename().string().starts_with("hold-")) fs::remove(entry.path(), ec);
  auto listed = run("lpstat", {"-a"});
  std::istringstream lines(listed.out);
  for (std::string line; std::getline(lines, line);) {
    // lpstat -a starts each queue's line with its name; indented continuation lines are skipped
    // and the name ends at the first space. Jobs are cancelled before the queue is deleted.
    if (line.empty() || line[0] == '\t' || line[0] == ' ') continue;
    run("cancel", {"-a", line.substr(0, line.find(' '))});
    run("lpadmin", {"-x", line.substr(0, line.find(' '))});
  }
  fs::remove(root_ / "announce", ec);
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("says-") || name.starts_with("exit-")) fs::remove(entry.path(), ec);
  }
  for (const auto& entry : fs::directory_iterator(root_ / "captures", ec)) fs::remove(entry.path(), ec);
}

// Polls every 10 ms until at least `expected` <queue>-N.bin files exist or the deadline passes,
// then returns whatever is there, possibly fewer.
std::vector<std::string> PrivateCupsd::captured(const std::string& queue, int expected, int timeout_ms) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  std::vector<std::pair<int, fs::path>> files;
  while (true) {
    files.clear();
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(root_ / "captures", ec)) {
      const std::string name = entry.path().filename().string();
      const std::string prefix = queue + "-";
      if (name.starts_with(prefix) && name.ends_with(".bin"))
        files.emplace_back(std::atoi(name.substr(prefix.size()).c_str()), entry.path());
    }
    if (static_cast<int>(files.size()) >= expected || std::chrono::steady_clock::now() >= deadline) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Sorting by the number parsed after the prefix orders jobs numerically, so "q-10.bin" comes
  // after "q-9.bin", which a name sort would not do.
  std::sort(files.begin(), files.end());
  std::vector<std::string> out;
  for (const auto& [job, path] : files) out.push_back(read_file(path));
  return out;
}

StandInTools::StandInTools(bool keep_system_path) {
  const char* old = std::getenv("PATH");
  previous_path_ = old != nullptr ? old : "";
  std::string path = dir_.string();
  if (keep_system_path) path += ":" + previous_path_;
  ::setenv("PATH", path.c_str(), 1);
}

StandInTools::~StandInTools() {
  ::setenv("PATH", previous_path_.c_str(), 1);
}

// Each script sets its own PATH so its body can call system tools, and it appends "<name> <args>"
// to calls.log before running that body.
void StandInTools::add(const std::string& name, const std::string& script) const {
  write_file(dir_ / name,
             fmt::format("#!/bin/sh\nPATH=/usr/bin:/bin\necho \"{} $*\" >> \"{}/calls.log\"\n{}\n", name, dir_.string(),
                         script),
             fs::perms(0755));
}

std::vector<std::string> StandInTools::calls() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(dir_ / "calls.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace kuvari::printing::cups::testing
