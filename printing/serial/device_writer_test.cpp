#include "printing/serial/device_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <numeric>

#include "printing/common/settings_file.h"
#include "printing/serial/testing/pseudo_terminal.h"
#include "printing/serial/testing/temp_dir.h"

namespace kuvari::printing::serial {
namespace {

namespace fs = std::filesystem;
using testing_support::PseudoTerminal;

std::vector<std::uint8_t> every_byte_value() {
  std::vector<std::uint8_t> bytes(256);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

using testing_support::TempDir;

TEST(SerialWrite, DeliversEveryByteValueUnchanged) {
  PseudoTerminal pty;
  const auto bytes = every_byte_value();  // LF, XON/XOFF, ^C and DEL must pass untouched
  ASSERT_EQ(write_to_device(pty.slave_path(), bytes), Result<void>());
  EXPECT_EQ(pty.drain(), bytes);
}

TEST(SerialWrite, LeavesThePortFreeForTheNextHolder) {
  PseudoTerminal pty;
  ASSERT_TRUE(write_to_device(pty.slave_path(), std::vector<std::uint8_t>{1, 2}));
  // Neither the advisory lock nor exclusive mode may outlive the call.
  UniqueFd fd(::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY));
  ASSERT_TRUE(fd);
  EXPECT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0);
  ::flock(fd.get(), LOCK_UN);
  ASSERT_TRUE(write_to_device(pty.slave_path(), std::vector<std::uint8_t>{3}));
  EXPECT_EQ(pty.drain(), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(SerialWrite, BusyPortFailsAtEveryRateWithTheJoinedMessage) {
  PseudoTerminal pty;
  UniqueFd holder(::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY));
  ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);

  auto result = write_to_device(pty.slave_path(), std::vector<std::uint8_t>{0x1B, 0x40});
  ASSERT_FALSE(result);
  const std::string& p = pty.slave_path();
  const std::string lock = "Unable to acquire exclusive lock on serial port";
  EXPECT_EQ(result.error(), "Não foi possível imprimir em " + p + ". Tentativas: " +  //
                                "Falha ao abrir " + p + " @ 9600 baud: " + lock + " | " + "Falha ao abrir " + p +
                                " @ 115200 baud: " + lock + " | " + "Falha ao abrir " + p + " @ 19200 baud: " + lock +
                                " | " + "Falha ao abrir " + p + " @ 38400 baud: " + lock + " | " + "Falha ao abrir " +
                                p + " @ 57600 baud: " + lock);
  EXPECT_TRUE(pty.drain().empty());
}

TEST(SerialWrite, LineThatAcceptsNothingTimesOutAtEveryRateInOrder) {
  PseudoTerminal pty;  // the master is never read, so the terminal fills up and stalls
  const std::vector<std::uint8_t> flood(1 << 20, 'x');
  const LineTiming quick{.io_timeout = std::chrono::milliseconds(100)};

  auto result = write_to_device(pty.slave_path(), flood, quick);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Não foi possível imprimir em " + pty.slave_path() + ". Tentativas: " +
                                "Falha ao enviar bytes @ 9600 baud: Operation timed out | "
                                "Falha ao enviar bytes @ 115200 baud: Operation timed out | "
                                "Falha ao enviar bytes @ 19200 baud: Operation timed out | "
                                "Falha ao enviar bytes @ 38400 baud: Operation timed out | "
                                "Falha ao enviar bytes @ 57600 baud: Operation timed out");
}

TEST(SerialWrite, ChecksRunInOrderBeforeAnythingIsOpened) {
  struct Case {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::string expected;
  };
  const std::vector<std::uint8_t> some{0x1B};
  const std::string bt = "/dev/cu.Bluetooth-Incoming-Port";
  const std::string with_nul = "/dev/null" + std::string(1, '\0') + "/usb/lp0";
  for (const auto& c : std::vector<Case>{
           {"  \t", some, "Selecione uma porta USB/serial."},
           {"/dev/cu.usbserial-1", {}, "Nada para imprimir."},
           {bt, some, bluetooth_port_message(bt)},
           {"/dev/tty.BT-Printer", some, bluetooth_port_message("/dev/tty.BT-Printer")},
           {"/nonexistent/cu.usbserial-9", some,
            "A porta /nonexistent/cu.usbserial-9 não existe no momento. Com cabo USB (ou adaptador USB-C), ligue a "
            "impressora, atualize a lista e conecte de novo. Sem cabo, use a aba Bluetooth."},
           {with_nul, some,
            "A porta " + with_nul +
                " não existe no momento. Com cabo USB (ou adaptador "
                "USB-C), ligue a impressora, atualize a lista e conecte de novo. Sem cabo, use a aba Bluetooth."},
       }) {
    auto result = write_to_device(c.path, c.bytes);
    ASSERT_FALSE(result) << c.path;
    EXPECT_EQ(result.error(), c.expected);
  }
  EXPECT_THAT(bluetooth_port_message("/dev/x"),
              testing::StartsWith("/dev/x é a porta serial Bluetooth do macOS, não o cabo USB."));
}

TEST(LinePrinterWrite, ReachesACharacterDeviceBehindALink) {
  TempDir tmp;
  PseudoTerminal pty;
  fs::create_directories(tmp.root() / "usb");
  fs::create_symlink(pty.slave_path(), tmp.root() / "usb" / "lp0");
  // Line printers get no line settings; a raw terminal shows the bytes as sent.
  termios tio{};
  ASSERT_EQ(::tcgetattr(pty.keeper(), &tio), 0);
  ::cfmakeraw(&tio);
  ASSERT_EQ(::tcsetattr(pty.keeper(), TCSANOW, &tio), 0);
  const auto bytes = every_byte_value();
  ASSERT_EQ(write_to_device((tmp.root() / "usb" / "lp0").string(), bytes), Result<void>());
  EXPECT_EQ(pty.drain(), bytes);
}

TEST(LinePrinterWrite, APrinterThatTakesNothingEndsWithOneClearError) {
  TempDir tmp;
  PseudoTerminal pty;  // nobody reads the master: the device fills up and stalls
  fs::create_directories(tmp.root() / "usb");
  const fs::path lp = tmp.root() / "usb" / "lp0";
  fs::create_symlink(pty.slave_path(), lp);
  const std::vector<std::uint8_t> flood(1 << 20, 'x');
  auto result = write_to_device(lp.string(), flood, LineTiming{.io_timeout = std::chrono::milliseconds(100)});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Falha ao enviar bytes para " + lp.string() +
                                ": a impressora não aceitou dados por 100 ms (desligada, sem papel ou travada?)");
}

TEST(DeviceWrite, RefusesAnythingThatIsNotACharacterDevice) {
  TempDir tmp;
  const fs::path home = tmp.root() / "home" / "x" / "usb";
  fs::create_directories(home);
  fs::create_directories(tmp.root() / "dev" / "usb");
  std::ofstream(home / "lp0") << "";
  std::ofstream(tmp.root() / "cu.usbserial-1410") << "";
  fs::create_symlink(home / "lp0", tmp.root() / "dev" / "usb" / "lp1");
  ::mkfifo((tmp.root() / "dev" / "usb" / "lp2").c_str(), 0600);
  fs::create_directories(tmp.root() / "dev" / "usb" / "lp3");

  const std::vector<std::string> paths = {
      (home / "lp0").string(),                                                 // ordinary file
      (tmp.root() / "dev" / "usb" / ".." / ".." / "home/x/usb/lp0").string(),  // climbs out with ".."
      (tmp.root() / "dev" / "usb" / "lp1").string(),                           // link to an ordinary file
      (tmp.root() / "dev" / "usb" / "lp2").string(),                           // FIFO: must not hang
      (tmp.root() / "dev" / "usb" / "lp3").string(),                           // directory
      (tmp.root() / "cu.usbserial-1410").string(),                             // serial path, ordinary file
  };
  for (const auto& path : paths) {
    auto result = write_to_device(path, std::vector<std::uint8_t>{'A', 'B'});
    ASSERT_FALSE(result) << path;
    EXPECT_EQ(result.error(), not_a_device_message(path));
  }
  EXPECT_EQ(fs::file_size(home / "lp0"), 0u);
  EXPECT_EQ(fs::file_size(tmp.root() / "cu.usbserial-1410"), 0u);
}

TEST(DeviceWrite, DanglingLinkDoesNotExist) {
  TempDir tmp;
  fs::create_directories(tmp.root() / "usb");
  const fs::path link = tmp.root() / "usb" / "lp0";
  fs::create_symlink(tmp.root() / "gone", link);
  auto result = write_to_device(link.string(), std::vector<std::uint8_t>{1});
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), testing::StartsWith("A porta " + link.string() + " não existe no momento."));
}

TEST(DeviceWrite, NonTerminalCharacterDeviceFailsToOpenAsSerial) {
  // /dev/null is a device but not a terminal: every rate reports the OS text.
  auto result = write_to_device("/dev/null", std::vector<std::uint8_t>{1});
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), testing::StartsWith("Não foi possível imprimir em /dev/null. Tentativas: Falha ao abrir "
                                                  "/dev/null @ 9600 baud: Inappropriate ioctl for device | "));
  EXPECT_THAT(result.error(), testing::EndsWith("@ 57600 baud: Inappropriate ioctl for device"));
}

}  // namespace
}  // namespace kuvari::printing::serial
