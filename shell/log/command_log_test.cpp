/*
 * Tests that CommandLog turns each recorded command outcome into tagged lines. Each print command
 * gives one "print" line with its destination, byte count, printer status and outcome, while other
 * commands log only failures, folding repeats and noting recovery. The fixture captures every line
 * the log emits into a vector, so a test compares the whole sequence at once. The last test drives
 * a real Dispatcher to check that what a command body traces, and an argument refusal, arrive in
 * the line.
 */
#include "shell/log/command_log.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "shell/app/command_catalogue.h"
#include "shell/bridge/dispatcher.h"

namespace kuvari::shell::log {
namespace {

// The app's own spec of a command, for a test's body.
const CommandSpec& spec(std::string_view name) {
  const CommandSpec* found = find_command(name);
  // A misspelt command name becomes a test error here rather than a null dereference.
  if (found == nullptr) throw std::invalid_argument(std::string(name));
  return *found;
}

// One captured line; the defaulted == lets EXPECT_EQ compare whole vectors of them field by field.
struct Written {
  Level level;
  std::string tag;
  std::string message;
  bool operator==(const Written&) const = default;
};

class CommandLogTest : public testing::Test {
 protected:
  // The callback appends to lines_, which is declared after log_; the tests only reach it through
  // record, when both members already exist.
  CommandLog log_{[this](Level level, std::string_view tag, std::string_view message) {
    lines_.push_back({level, std::string(tag), std::string(message)});
  }};
  std::vector<Written> lines_;
};

// Arguments holding only a "bytes" key of `bytes` copies of one value; the print line reports
// their count.
printing::CommandArgs print_args(std::size_t bytes) {
  printing::CommandArgs args;
  args.set("bytes", std::vector<std::uint8_t>(bytes, 0x1B));
  return args;
}

TEST_F(CommandLogTest, EveryPrintIsALineWithItsPrinterSizeStatusAndOutcome) {
  log_.record("usb_print_raw", print_args(412), Json(nullptr), {"/dev/ttyUSB0", "ok"});
  // An identical print is written again: print lines are never folded the way repeated failures
  // are.
  log_.record("usb_print_raw", print_args(412), Json(nullptr), {"/dev/ttyUSB0", "ok"});
  log_.record("bt_print_raw", print_args(90), fail("Impressora sem papel."), {"00:11:22:33:44:55", "paper-end"});
  // An empty printer status in the trace shows as "printer not asked".
  log_.record("cups_print_raw", print_args(0), fail("Nada para imprimir."), {"Cozinha", ""});
  // With no arguments and an empty trace, the line says "no printer" and "0 bytes".
  log_.record("usb_print_raw", {}, fail("command usb_print_raw missing required key bytes"), {});
  EXPECT_EQ(
      lines_,
      (std::vector<Written>{
          {Level::info, "print", "usb_print_raw to /dev/ttyUSB0: 412 bytes, printer ok, printed"},
          {Level::info, "print", "usb_print_raw to /dev/ttyUSB0: 412 bytes, printer ok, printed"},
          {Level::warn, "print",
           "bt_print_raw to 00:11:22:33:44:55: 90 bytes, printer paper-end, failed: Impressora sem papel."},
          {Level::warn, "print", "cups_print_raw to Cozinha: 0 bytes, printer not asked, failed: Nada para imprimir."},
          {Level::warn, "print",
           "usb_print_raw to no printer: 0 bytes, printer not asked, failed: command usb_print_raw "
           "missing required key bytes"},
      }));
}

// Three identical failures give one line. A different failure text closes the run and reports the
// 2 repeats. The first success counts all 4 failed calls (3 plus 1), the next success is silent,
// and a failure after recovery is written afresh.
TEST_F(CommandLogTest, ARepeatedFailureIsWrittenOnceAndTheRecoveryCountsIt) {
  const Result<Json> off = fail("A porta /dev/ttyUSB0 não está disponível.");
  log_.record("usb_printer_status", {}, off, {});
  log_.record("usb_printer_status", {}, off, {});
  log_.record("usb_printer_status", {}, off, {});
  log_.record("bt_adapter_status", {}, Json::object(), {});  // successes of healthy commands say nothing
  log_.record("usb_printer_status", {}, fail("A impressora está imprimindo agora."), {});
  log_.record("usb_printer_status", {}, Json::object(), {});
  log_.record("usb_printer_status", {}, Json::object(), {});
  log_.record("usb_printer_status", {}, off, {});
  // A failed app_log call leaves no line at all, as the expected sequence shows.
  log_.record("app_log", {}, fail("Chamada inválida."), {});
  EXPECT_EQ(lines_,
            (std::vector<Written>{
                {Level::warn, "command", "usb_printer_status failed: A porta /dev/ttyUSB0 não está disponível."},
                {Level::warn, "command",
                 "usb_printer_status failed: A impressora está imprimindo agora. (the earlier failure came 2 "
                 "more times)"},
                {Level::info, "command", "usb_printer_status answers again (after 4 failed calls)"},
                {Level::warn, "command", "usb_printer_status failed: A porta /dev/ttyUSB0 não está disponível."},
            }));
}

// Through the real dispatcher: the trace a body leaves reaches the log, refusals are told too.
TEST_F(CommandLogTest, TheDispatcherReportsWhatTheBodyTraced) {
  CommandRegistry registry;
  // The body traces its destination and a status with the flag set, which the line shows as "ok,
  // paper-near-end".
  registry.add(spec("usb_print_raw"), [](const printing::CommandArgs&) -> Result<Json> {
    printing::trace_destination("/dev/pts/7");
    printing::trace_printer_status(
        printing::StatusReading{printing::PrinterStatus{printing::PrinterCondition::ok, true}});
    return Json(nullptr);
  });
  // This body would succeed, but the dispatcher refuses the call for a missing "name" key before
  // it runs.
  registry.add(spec("usb_connect"), [](const printing::CommandArgs&) -> Result<Json> { return Json(nullptr); });
  WorkerPool pool(2);
  // The observer hands each outcome and the body's trace to log_.record, just as main does.
  Dispatcher dispatcher(std::move(registry), pool, main_window_grants(),
                        [this](std::string_view command, const printing::CommandArgs& args, const Result<Json>& result,
                               const printing::PrintTrace& trace) { log_.record(command, args, result, trace); });
  // Three bytes in the array, so the line reads "3 bytes".
  ASSERT_TRUE(dispatcher.invoke_sync("main", "usb_print_raw", Json::parse(R"({"bytes":[27,64,10]})")));
  EXPECT_FALSE(dispatcher.invoke_sync("main", "usb_connect", Json::parse(R"({"path":"/dev/x"})")));
  // Exactly one line per invocation: the printed job and the refusal.
  ASSERT_EQ(lines_.size(), 2u);
  EXPECT_EQ(lines_[0].message, "usb_print_raw to /dev/pts/7: 3 bytes, printer ok, paper-near-end, printed");
  EXPECT_EQ(lines_[1].message, "usb_connect failed: command usb_connect missing required key name");
  // Outside a command nothing is collected.
  printing::trace_destination("/dev/elsewhere");
}

}  // namespace
}  // namespace kuvari::shell::log
