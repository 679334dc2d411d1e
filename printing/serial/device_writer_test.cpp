/*
 * Runs the device writer against pseudo-terminals, scripted status printers and temporary files.
 * The tests check byte-exact delivery, that nothing outlives a write, the order and stopping rules
 * of the baud-rate loop, the status checks around a ticket, the order of path checks, and which
 * paths may receive bytes at all. They rely on a test-environment allowance that lets
 * pseudo-terminals count as printer ports, and two tests withdraw it for a moment.
 */
#include "printing/serial/device_writer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <termios.h>

#include <filesystem>
#include <fstream>
#include <numeric>
#include <thread>

#include "printing/common/serial_line.h"
#include "printing/common/settings_file.h"
#include "printing/serial/printer_device.h"
#include "printing/serial/testing/pseudo_terminal.h"
#include "printing/serial/testing/status_printer.h"
#include "printing/serial/testing/temp_dir.h"

namespace kuvari::printing::serial {
namespace {

namespace fs = std::filesystem;
using testing_support::kAllQuiet;
using testing_support::kCoverOpen;
using testing_support::kNearEnd;
using testing_support::kPaperOut;
using testing_support::PseudoTerminal;
using testing_support::StatusAnswers;
using testing_support::StatusPrinter;

// All 256 byte values from 0 to 255 in order, so any translated, dropped or added byte shows up as
// a mismatch.
std::vector<std::uint8_t> every_byte_value() {
  std::vector<std::uint8_t> bytes(256);
  std::iota(bytes.begin(), bytes.end(), std::uint8_t{0});
  return bytes;
}

using testing_support::TempDir;

TEST(SerialWrite, DeliversEveryByteValueUnchanged) {
  PseudoTerminal pty;
  const auto bytes = every_byte_value();  // LF, XON/XOFF, ^C and DEL must pass untouched
  // Comparing with an empty Result<void> checks for success and prints the error text when it
  // fails.
  ASSERT_EQ(write_to_device(pty.slave_path(), bytes), Result<void>());
  EXPECT_EQ(pty.drain(), bytes);
}

TEST(SerialWrite, LeavesThePortFreeForTheNextHolder) {
  PseudoTerminal pty;
  ASSERT_TRUE(write_to_device(pty.slave_path(), std::vector<std::uint8_t>{1, 2}));
  // Neither the advisory lock nor exclusive mode may outlive the call.
  UniqueFd fd(::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY));
  // Being able to open the terminal at all shows it was not left in exclusive mode.
  ASSERT_TRUE(fd);
  // A zero return means the finished write holds no lock.
  EXPECT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0);
  ::flock(fd.get(), LOCK_UN);
  ASSERT_TRUE(write_to_device(pty.slave_path(), std::vector<std::uint8_t>{3}));
  // Both writes arrive in order, with nothing lost or repeated between them.
  EXPECT_EQ(pty.drain(), (std::vector<std::uint8_t>{1, 2, 3}));
}

TEST(SerialWrite, BusyPortFailsAtEveryRateWithTheJoinedMessage) {
  PseudoTerminal pty;
  UniqueFd holder(::open(pty.slave_path().c_str(), O_RDWR | O_NOCTTY));
  // Holding the lock makes every open fail, and open failures let the loop go on to the next rate.
  ASSERT_EQ(::flock(holder.get(), LOCK_EX | LOCK_NB), 0);

  auto result = write_to_device(pty.slave_path(), std::vector<std::uint8_t>{0x1B, 0x40});
  ASSERT_FALSE(result);
  const std::string& p = pty.slave_path();
  const std::string lock = "Unable to acquire exclusive lock on serial port";
  // The summary lists all five rates in kProbeBaudRates order, each with the lock text from its
  // open.
  EXPECT_EQ(result.error(), "Não foi possível imprimir em " + p + ". Tentativas: " +  //
                                "Falha ao abrir " + p + " @ 9600 baud: " + lock + " | " + "Falha ao abrir " + p +
                                " @ 115200 baud: " + lock + " | " + "Falha ao abrir " + p + " @ 19200 baud: " + lock +
                                " | " + "Falha ao abrir " + p + " @ 38400 baud: " + lock + " | " + "Falha ao abrir " +
                                p + " @ 57600 baud: " + lock);
  // No bytes went out at any rate.
  EXPECT_TRUE(pty.drain().empty());
}

// A short I/O timeout and no settling keep the failing cases fast; the status timeout keeps its
// default.
const LineTiming kQuick{.io_timeout = std::chrono::milliseconds(100),
                        .settle_before_write = std::chrono::milliseconds(0),
                        .settle_after_flush = std::chrono::milliseconds(0)};

// The write-stage timeout text for kQuick's 100 ms limit at one rate.
std::string timed_out_at(int rate) {
  return "Falha ao enviar bytes @ " + std::to_string(rate) +
         " baud: a impressora não aceitou dados por 100 ms (desligada, sem papel ou travada?)";
}

TEST(SerialWrite, TimeOutsAreToldInPortugueseOtherErrorsAsTheSystemSaysThem) {
  // Before, a write that timed out ended its message in the system's English "Operation timed out".
  const std::chrono::milliseconds limit(4000);
  // Each stage has its own timeout wording, and any other error text passes through unchanged in
  // both stages.
  const struct {
    SendStage stage;
    std::string error;
    std::string reason;
  } cases[] = {
      {SendStage::write, std::string(printing::kTimedOut),
       "a impressora não aceitou dados por 4000 ms (desligada, sem papel ou travada?)"},
      {SendStage::drain, std::string(printing::kTimedOut),
       "a impressora não terminou de receber em 4000 ms (desligada, sem papel ou travada?)"},
      {SendStage::write, "Input/output error", "Input/output error"},
      {SendStage::drain, "Input/output error", "Input/output error"},
  };
  for (const auto& c : cases) EXPECT_EQ(send_failure_reason(c.stage, c.error, limit), c.reason) << c.error;
}

TEST(SerialWrite, LineThatAcceptsNothingTriesEveryRateInOrder) {
  PseudoTerminal pty;
  pty.fill_up();  // not one byte of the ticket can go out, so another rate may be tried
  auto result = write_to_device(pty.slave_path(), std::vector<std::uint8_t>{'x'}, kQuick);
  ASSERT_FALSE(result);
  // All five rates appear because no byte was accepted at any of them, so next_rate was set every
  // time.
  EXPECT_EQ(result.error(), "Não foi possível imprimir em " + pty.slave_path() + ". Tentativas: " + timed_out_at(9600) +
                                " | " + timed_out_at(115200) + " | " + timed_out_at(19200) + " | " +
                                timed_out_at(38400) + " | " + timed_out_at(57600));
}

TEST(SerialWrite, StalledAfterSomeBytesIsReportedAtOnceWithoutResending) {
  PseudoTerminal pty;  // the master is never read: part of the flood goes in, then the terminal stalls
  // A 1 MiB ticket, more than the unread terminal takes in, so part goes in before writes stall.
  const std::vector<std::uint8_t> flood(1 << 20, 'x');
  auto result = write_to_device(pty.slave_path(), flood, kQuick);
  ASSERT_FALSE(result);
  // Only the 9600 entry appears: some bytes were accepted, so next_rate is false and the loop
  // stops.
  EXPECT_EQ(result.error(), "Não foi possível imprimir em " + pty.slave_path() + ". Tentativas: " + timed_out_at(9600));
  // Only one copy of the ticket's start reached the printer.
  const auto received = pty.drain();
  // The count must lie strictly between zero and the full size: a partial copy, sent once.
  EXPECT_GT(received.size(), 0u);
  EXPECT_LT(received.size(), flood.size());
}

TEST(SerialWrite, PrinterClosedMidWriteIsReportedAtOnce) {
  PseudoTerminal pty;
  // This thread plays a printer that goes away once the first bytes arrive.
  std::thread printer([&] {
    pollfd pfd{pty.master(), POLLIN, 0};
    ::poll(&pfd, 1, 5000);  // some bytes arrived: the printer goes away
    // Closing the master ends the far side of the line while the write is still under way.
    pty.close_master();
  });
  const std::vector<std::uint8_t> flood(1 << 20, 'x');
  auto result = write_to_device(pty.slave_path(), flood, kQuick);
  printer.join();
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), testing::StartsWith("Não foi possível imprimir em " + pty.slave_path() +
                                                  ". Tentativas: Falha ao enviar bytes @ 9600 baud: "));
  // No second rate is tried, because bytes had gone out before the failure.
  EXPECT_THAT(result.error(), testing::Not(testing::HasSubstr("115200")));
}

TEST(SerialWrite, PrinterStatusDecidesBeforeAndAfterTheTicket) {
  struct Case {
    const char* label;
    std::optional<StatusAnswers> before;
    std::optional<StatusAnswers> after;
    std::string error;  // empty: printed
    bool ticket_reaches_printer;
  };
  const std::vector<std::uint8_t> ticket{0x1B, 0x40, 'O', 'K', '\n'};
  // before and after are the printer's answers to the first and to later status asks. A stop
  // before the ticket refuses it, paper out after the ticket reports the loss, and paper near end
  // or a cover opened after the bytes still count as printed.
  for (const auto& c : std::initializer_list<Case>{
           {"ready", kAllQuiet, kAllQuiet, "", true},
           {"paper near end only warns", kNearEnd, kNearEnd, "", true},
           {"paper out", kPaperOut, kPaperOut, "Impressora sem papel. Troque a bobina e tente de novo.", false},
           {"cover open", kCoverOpen, kCoverOpen, "Tampa da impressora aberta. Feche a tampa e tente de novo.", false},
           {"paper ran out while printing", kAllQuiet, kPaperOut,
            "O papel acabou durante a impressão. Troque a bobina e imprima de novo.", true},
           {"cover opened after the bytes went out", kAllQuiet, kCoverOpen, "", true},
       }) {
    StatusPrinter printer(c.before);
    printer.switch_after(1, c.after);
    printing::SilentPrinters silent;
    auto result = write_to_device(printer.path(), ticket, kQuick, &silent);
    // An empty expected error stands for success.
    EXPECT_EQ(result ? "" : result.error(), c.error) << c.label;
    EXPECT_EQ(printer.printed(), c.ticket_reaches_printer ? ticket : std::vector<std::uint8_t>{}) << c.label;
    // A printer that answered is never marked silent, whatever it answered.
    EXPECT_FALSE(silent.contains(printer.path())) << c.label;
  }
}

TEST(SerialWrite, SilentPrinterIsPrintedToAndNotAskedAgain) {
  // With nullopt, this printer never answers status requests.
  StatusPrinter printer(std::nullopt);
  printing::SilentPrinters silent;
  const std::vector<std::uint8_t> ticket{'A', 'B'};
  auto first = write_to_device(printer.path(), ticket, kQuick, &silent);
  ASSERT_TRUE(first) << first.error();
  EXPECT_EQ(printer.status_requests(), 4);  // one request of the four queries, none after the ticket
  EXPECT_TRUE(silent.contains(printer.path()));
  // The second write is not asked about: a printer in silent gets its bytes without status
  // requests.
  auto second = write_to_device(printer.path(), ticket, kQuick, &silent);
  ASSERT_TRUE(second) << second.error();
  // The count stays at four, so neither side of the second ticket asked for status.
  EXPECT_EQ(printer.status_requests(), 4);
  // Both tickets were printed in full, even though the printer stayed silent.
  EXPECT_EQ(printer.printed(), (std::vector<std::uint8_t>{'A', 'B', 'A', 'B'}));
}

TEST(SerialStatus, IdlePrinterReportsItsCondition) {
  StatusPrinter printer(kPaperOut);
  printing::SilentPrinters silent;
  auto reading = read_device_status(printer.path(), kQuick, silent);
  ASSERT_TRUE(reading) << reading.error();
  EXPECT_EQ(*reading, (printing::StatusReading{{printing::PrinterCondition::paper_end, false}}));
  printer.set_answers(std::nullopt);  // one late answer does not make a talking printer silent
  // An unanswered ask gives an empty reading, not an error.
  EXPECT_EQ(read_device_status(printer.path(), kQuick, silent), Result<printing::StatusReading>(std::nullopt));
  EXPECT_FALSE(silent.contains(printer.path()));
  printer.set_answers(kAllQuiet);
  EXPECT_EQ(read_device_status(printer.path(), kQuick, silent),
            Result<printing::StatusReading>(printing::PrinterStatus{}));
  // Three reads of four queries each make 12 requests, and status reads print nothing.
  EXPECT_EQ(printer.status_requests(), 12);
  EXPECT_EQ(printer.printed(), std::vector<std::uint8_t>{});
}

TEST(SerialWrite, ChecksRunInOrderBeforeAnythingIsOpened) {
  struct Case {
    std::string path;
    std::vector<std::uint8_t> bytes;
    std::string expected;
  };
  const std::vector<std::uint8_t> some{0x1B};
  const std::string bt = "/dev/cu.Bluetooth-Incoming-Port";
  // The NUL hides a path that would pass the line-printer test. Without the NUL check, stat would
  // see only /dev/null, which exists.
  const std::string with_nul = "/dev/null" + std::string(1, '\0') + "/usb/lp0";
  // Cases follow the check order: blank path, empty bytes, two Bluetooth names, a missing port,
  // and a path with an embedded NUL.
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
    // Default timing and no status; each case must fail before any port is opened.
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
  // The link is named lp0 under a usb folder, so the path is routed to the line-printer writer
  // while stat resolves it to the terminal.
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
  // Only io_timeout is shortened; the line-printer route uses no settling or status.
  auto result = write_to_device(lp.string(), flood, LineTiming{.io_timeout = std::chrono::milliseconds(100)});
  ASSERT_FALSE(result);
  // The line-printer error names the path but gives no baud rate and no summary of attempts.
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
  // Each path is a different non-device: an ordinary file, a climb out with "..", a link to a
  // file, a FIFO, a directory, and a file named like a serial port.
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
    // All six fail the character-device check, which runs before any open.
    EXPECT_EQ(result.error(), not_a_device_message(path));
  }
  // Both ordinary files stay empty: no byte was written to them.
  EXPECT_EQ(fs::file_size(home / "lp0"), 0u);
  EXPECT_EQ(fs::file_size(tmp.root() / "cu.usbserial-1410"), 0u);
}

TEST(DeviceWrite, DanglingLinkDoesNotExist) {
  TempDir tmp;
  fs::create_directories(tmp.root() / "usb");
  const fs::path link = tmp.root() / "usb" / "lp0";
  // The link points at a path that was never created, so stat fails and the port counts as missing
  // rather than as not a device.
  fs::create_symlink(tmp.root() / "gone", link);
  auto result = write_to_device(link.string(), std::vector<std::uint8_t>{1});
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), testing::StartsWith("A porta " + link.string() + " não existe no momento."));
}

TEST(DeviceWrite, OnlySerialPortsAndLinePrintersTakeBytes) {
  PseudoTerminal pty;
  // Consoles, terminals and other devices never get printer bytes.
  for (const std::string path : {"/dev/null", "/dev/tty", "/dev/ptmx", "/dev/zero"}) {
    auto result = write_to_device(path, std::vector<std::uint8_t>{1});
    ASSERT_FALSE(result) << path;
    // These are character devices, so they pass is_character_device and are then refused as not
    // printer ports.
    EXPECT_EQ(result.error(), not_a_printer_port_message(path));
  }
  // A pseudo-terminal is a printer only where the test environment says so.
  ::unsetenv(kPseudoTerminalTestAllowance);
  // Without the allowance, the same pseudo-terminal fails the printer-port check.
  auto refused = write_to_device(pty.slave_path(), std::vector<std::uint8_t>{1});
  ::setenv(kPseudoTerminalTestAllowance, "1", 1);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), not_a_printer_port_message(pty.slave_path()));
  // The refused write put no bytes on the terminal.
  EXPECT_TRUE(pty.drain().empty());
}

// socat or ser2net bridging a network printer: a pseudo-terminal behind a /dev/cu.* link the port list
// offers is a printer; the same terminal by its own name, or linked from elsewhere or under another
// name, is not.
TEST(DeviceWrite, APseudoTerminalLinkedUnderAListedPortNameTakesBytes) {
  PseudoTerminal pty;
  ::unsetenv(kPseudoTerminalTestAllowance);
  TempDir tmp;
  // The pid suffix keeps these /dev names from clashing between runs at the same time.
  const std::string suffix = std::to_string(::getpid());
  const fs::path listed = "/dev/cu.usbserial-kuvari-test-" + suffix;
  const fs::path unlisted_name = "/dev/cu.kuvari-test-" + suffix;
  const fs::path elsewhere = tmp.root() / "cu.usbserial-1410";
  // Removes every link it made when the test ends, even if an assertion returns early.
  struct Links {
    std::vector<fs::path> made;
    ~Links() {
      for (const auto& link : made) fs::remove(link);
    }
  } links;
  for (const auto& link : {listed, unlisted_name, elsewhere}) {
    fs::create_symlink(pty.slave_path(), link);
    links.made.push_back(link);
  }

  // Written while the allowance is withdrawn, so only the link's name and place can make this path
  // a printer port.
  auto written = write_to_device(listed.string(), std::vector<std::uint8_t>{0x1b, 0x40});
  // The terminal's own name, a /dev link with an unlisted name, and a listed-looking name outside
  // /dev are all refused.
  for (const auto& path : {pty.slave_path(), unlisted_name.string(), elsewhere.string()}) {
    auto refused = write_to_device(path, std::vector<std::uint8_t>{1});
    ASSERT_FALSE(refused) << path;
    EXPECT_EQ(refused.error(), not_a_printer_port_message(path));
  }
  ::setenv(kPseudoTerminalTestAllowance, "1", 1);

  // The result is checked only after the allowance is set again, so a failure here does not leave
  // it withdrawn.
  ASSERT_TRUE(written) << written.error();
  EXPECT_EQ(pty.drain(), (std::vector<std::uint8_t>{0x1b, 0x40}));
}

}  // namespace
}  // namespace kuvari::printing::serial
