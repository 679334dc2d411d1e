#pragma once
// A private cupsd for the tests: its own configuration, spool and PPD folder
// in a temporary folder, a unix socket named by CUPS_SERVER, and a capturing
// backend (also installed as "usb") that can announce usb:// devices. The
// daemon dies with the test process, even when the process crashes.
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "base/testing/temp_dir.h"

namespace kuvari::printing::cups::testing {

// Source folder of the fixtures (PPD files, backend script).
std::filesystem::path fixture_dir();

class PrivateCupsd {
 public:
  PrivateCupsd();
  PrivateCupsd(const PrivateCupsd&) = delete;
  PrivateCupsd& operator=(const PrivateCupsd&) = delete;
  ~PrivateCupsd();

  // Empty when the daemon answers; otherwise why it did not start.
  const std::string& start_error() const { return start_error_; }

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path ppd_dir() const { return root_ / "etc" / "ppd"; }
  std::filesystem::path socket() const { return root_ / "cups.sock"; }

  // Devices `lpinfo -v` reports: pairs such as {"direct", "usb://X/Y"}.
  void announce(const std::vector<std::pair<std::string, std::string>>& devices) const;

  // What the backend reports on stderr after each job of `queue` (lines such
  // as "STATE: +media-empty") and the status it exits with.
  void backend_reports(const std::string& queue, const std::string& says, int exit_status = 0) const;

  // Keeps every later job of `queue` unfinished until released; held() says
  // whether one is being kept now.
  void hold_jobs(const std::string& queue) const;
  void release_jobs(const std::string& queue) const;
  bool held(const std::string& queue, int timeout_ms = 10000) const;

  // The scheduler stops answering (SIGSTOP) and answers again.
  void pause() const;
  void resume() const;
  // The scheduler goes away, and starts again on the same folder.
  void stop();
  void restart();

  // Removes every queue and captured job, the announced devices, reports and holds.
  void reset() const;

  // Bytes the backend received for `queue`, waiting up to `timeout_ms`.
  std::vector<std::string> captured(const std::string& queue, int expected, int timeout_ms = 10000) const;

 private:
  void write_configuration() const;
  void install_backend() const;
  void launch();
  bool wait_until_ready(int timeout_ms) const;

  kuvari::testing_support::TempDir folder_{"kuvari-cupsd"};
  std::filesystem::path root_ = folder_.path();
  int pid_ = -1;
  std::string previous_server_;
  bool had_previous_server_ = false;
  std::string start_error_;
};

// Runs a CUPS tool against the private daemon; output and exit code.
struct ToolRun {
  int exit_code = -1;
  std::string out;
  std::string err;
};
ToolRun run(const std::string& program, const std::vector<std::string>& args);

// Replaces PATH with a temporary folder of small shell scripts for the
// lifetime of the object (the original tools stay reachable by absolute path).
class StandInTools {
 public:
  explicit StandInTools(bool keep_system_path = false);
  StandInTools(const StandInTools&) = delete;
  StandInTools& operator=(const StandInTools&) = delete;
  ~StandInTools();

  // A script named `name` whose body is `script` (sh syntax).
  void add(const std::string& name, const std::string& script) const;
  const std::filesystem::path& dir() const { return dir_; }
  // Lines "<tool> <args...>" in call order.
  std::vector<std::string> calls() const;

 private:
  kuvari::testing_support::TempDir folder_{"kuvari-tools"};
  std::filesystem::path dir_ = folder_.path();
  std::string previous_path_;
};

}  // namespace kuvari::printing::cups::testing
