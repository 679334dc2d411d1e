/*
 * Checks which errors get the permission hint, that a real refused open of a port returns it, and
 * that the USB message names the udev rule file. For the real open, refused_open_error makes a
 * file that only its owner may read. Root would open it anyway, so as root a forked child drops to
 * the nobody group and user and sends its error text back through a pipe.
 */
#include "printing/common/permission_hint.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "base/testing/temp_dir.h"
#include "printing/common/serial_line.h"

namespace kuvari::printing {
namespace {

TEST(PermissionHint, SerialOpenErrors) {
  const std::string dialout =
      "Sem permissão para abrir /dev/ttyUSB0. Portas seriais pertencem ao grupo dialout: rode \"sudo usermod -aG "
      "dialout $USER\", saia da sessão e entre de novo.";
  struct Case {
    int error;
    std::string message;
  };
  const Case cases[] = {
      {EACCES, dialout},
      {EPERM, dialout},
      {ENOENT, "No such file or directory"},  // not a permission problem: the system's text
      {EBUSY, "Device or resource busy"},
  };
  for (const auto& c : cases) EXPECT_EQ(serial_open_error(c.error, "/dev/ttyUSB0"), c.message) << c.error;
}

// The open error of a port the caller may not touch. Root may touch anything,
// so as root the open runs in a child that has become nobody.
std::string open_error(const std::filesystem::path& port) {
  auto line = SerialLine::open(port, 9600);
  return line ? "<opened>" : line.error();
}

std::string refused_open_error(const std::filesystem::path& port) {
  std::ofstream(port) << "";
  // Only the owner may read the file; every other kind of access is refused.
  std::filesystem::permissions(port, std::filesystem::perms::owner_read);
  if (::geteuid() != 0) return open_error(port);
  int out[2];
  if (::pipe(out) != 0) return "<pipe>";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    // The group is dropped before the user, since once the user is nobody it may no longer change
    // its group. Markers such as <setuid> make a failed setup show up as a mismatch, and the child
    // then leaves with _exit, running none of the test process's exit handlers.
    std::string error = ::setgid(65534) == 0 && ::setuid(65534) == 0 ? open_error(port) : "<setuid>";
    [[maybe_unused]] auto n = ::write(out[1], error.data(), error.size());
    ::_exit(0);
  }
  ::close(out[1]);
  // The parent closed its own write end above, so this loop ends when the child exits and the last
  // write end closes.
  std::string error;
  char buffer[512];
  for (ssize_t n; (n = ::read(out[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<std::size_t>(n));
  ::close(out[0]);
  ::waitpid(child, nullptr, 0);
  return error;
}

TEST(PermissionHint, RefusedOpenOfARealPortSaysWhatToDo) {
  const kuvari::testing_support::TempDir folder("kuvari-permission");
  const std::filesystem::path& dir = folder.path();
  std::filesystem::permissions(dir, std::filesystem::perms::all);  // nobody reaches the file, which then refuses them
  const auto port = dir / "ttyUSB9";
  EXPECT_EQ(refused_open_error(port), serial_permission_message(port.string()));
}

TEST(PermissionHint, UsbMessageNamesTheUdevRule) {
  const std::string message = usb_permission_message();
  EXPECT_TRUE(message.starts_with("Sem permissão para abrir a impressora USB."));
  EXPECT_NE(message.find("/usr/lib/udev/rules.d/70-kuvari-receipt-printers.rules"), std::string::npos);
}

}  // namespace
}  // namespace kuvari::printing
