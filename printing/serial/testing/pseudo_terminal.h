#pragma once
// A pseudo-terminal standing in for a serial printer: the code under test
// opens the slave path, the test reads what arrives at the master.
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "printing/serial/printer_device.h"

namespace kuvari::printing::serial::testing_support {

class PseudoTerminal {
 public:
  PseudoTerminal() : master_(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    if (!master_ || ::grantpt(master_.get()) != 0 || ::unlockpt(master_.get()) != 0) {
      throw std::runtime_error("posix_openpt failed");
    }
    char name[128];
    if (::ptsname_r(master_.get(), name, sizeof name) != 0) throw std::runtime_error("ptsname failed");
    slave_path_ = name;
    // Keeps the terminal alive between the writer's open/close cycles.
    keeper_ = UniqueFd(::open(slave_path_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
    if (!keeper_) throw std::runtime_error("cannot open pty slave");
    // Pseudo-terminals stand in for serial printers only in tests.
    ::setenv(kPseudoTerminalTestAllowance, "1", 1);
  }

  const std::string& slave_path() const { return slave_path_; }
  int master() const { return master_.get(); }
  int keeper() const { return keeper_.get(); }
  // The printer goes away: the writer's side sees a hang-up.
  void close_master() { master_ = UniqueFd(); }

  // Fills the terminal until it takes nothing more (nobody reads the master).
  // The kernel moves queued bytes along for a while, so it is full only once
  // writes keep failing.
  void fill_up() const {
    UniqueFd writer(::open(slave_path_.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    termios tio{};  // raw as the writer will set it: cooked output fills up sooner
    ::tcgetattr(writer.get(), &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(writer.get(), TCSANOW, &tio);
    const std::vector<std::uint8_t> block(4096, 'f');
    for (int refused = 0; refused < 10;) {
      if (::write(writer.get(), block.data(), 1 + (refused == 0 ? block.size() - 1 : 0)) > 0) {
        refused = 0;
      } else {
        ++refused;
        ::usleep(20'000);
      }
    }
  }

  // Everything that arrives until `quiet` passes with nothing new, or `limit`.
  std::vector<std::uint8_t> drain(std::chrono::milliseconds quiet = std::chrono::milliseconds(50),
                                  std::chrono::milliseconds limit = std::chrono::seconds(5)) const {
    std::vector<std::uint8_t> out;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd pfd{master_.get(), POLLIN, 0};
      if (::poll(&pfd, 1, static_cast<int>(quiet.count())) <= 0 || (pfd.revents & POLLIN) == 0) break;
      std::uint8_t buffer[4096];
      const ssize_t n = ::read(master_.get(), buffer, sizeof buffer);
      if (n <= 0) break;
      out.insert(out.end(), buffer, buffer + n);
    }
    return out;
  }

 private:
  UniqueFd master_;
  UniqueFd keeper_;
  std::string slave_path_;
};

}  // namespace kuvari::printing::serial::testing_support
