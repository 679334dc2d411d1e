// How the transport reads failing and Portuguese CUPS tools: stand-in tools
// on PATH (small shell scripts), no daemon.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <thread>

#include "printing/common/testing/temp_home.h"
#include "printing/common/tool_runner.h"
#include "printing/cups/cups_printer.h"
#include "printing/cups/queue_admin.h"
#include "printing/cups/raw_print.h"
#include "printing/cups/testing/private_cupsd.h"
#include "printing/cups/usb_devices.h"

namespace kuvari::printing::cups {
namespace {

namespace fs = std::filesystem;
using testing::StandInTools;

// Fixture with a temporary home, a StandInTools set and CupsPaths pointed into that home. Tests
// rely on a tool that was never added failing to start with "No such file or directory".
class ToolsTest : public ::testing::Test {
 protected:
  // Points the PPD and device directories into the temporary home and the receipt PPDs at fixture
  // files. It creates both directories so code that lists them finds them.
  void SetUp() override {
    paths_.platform = "linux";
    paths_.ppd_dir = home_.root() / "ppd";
    paths_.receipt_ppd_80 = testing::fixture_dir() / "receipt-XP-80.ppd";
    paths_.receipt_ppd_58 = testing::fixture_dir() / "receipt-XP-58.ppd";
    paths_.dev_dir = home_.root() / "dev";
    paths_.opener = "xdg-open";
    fs::create_directories(paths_.ppd_dir);
    fs::create_directories(paths_.dev_dir);
  }

  // Every tool the transport may start, succeeding quietly.
  void quiet_tools() const {
    for (auto name : {"cancel", "cupsenable", "cupsdisable", "lpadmin", "lp", "lpinfo"}) tools_.add(name, "exit 0");
  }

  testing_support::TempHome home_;
  StandInTools tools_;
  CupsPaths paths_;
};

// With no lpstat, the listing wraps the start error in the "unavailable" text, and driver_status
// reports CUPS as absent with the matching hint.
TEST_F(ToolsTest, LpstatThatCannotStart) {
  auto listed = list_cups_printers_sync(paths_);
  ASSERT_FALSE(listed);
  EXPECT_EQ(
      listed.error(),
      "CUPS/lpstat indisponível (No such file or directory). No macOS, o serviço de impressão precisa estar ativo.");
  auto status = driver_status(paths_);
  EXPECT_FALSE(status.cups_available);
  EXPECT_EQ(status.hint, "CUPS não está disponível neste sistema.");
}

// Each script exits 1. The "no destinations" texts in either language, and blank output, read as
// an empty list. Scheduler-down texts become the Portuguese not-responding message, and any other
// error keeps the raw stderr, trailing newline included.
TEST_F(ToolsTest, FailingLpstatReadings) {
  struct Case {
    const char* script;
    bool ok;
    const char* error;
  } cases[] = {
      {"echo 'lpstat: No destinations added.' >&2; exit 1", true, ""},
      {"echo 'lpstat: Nenhum destino adicionado.' >&2; exit 1", true, ""},
      {"echo 'lpstat: no default destination' ; exit 1", true, ""},
      {"echo '   ' ; exit 1", true, ""},
      // The scheduler is down: its English texts are not shown after our Portuguese.
      {"echo 'stdout part'; echo 'lpstat: Bad file descriptor' >&2; exit 1", false,
       "Falha ao listar impressoras CUPS: o serviço de impressão (CUPS) não está respondendo. Verifique se ele está "
       "ativo e tente de novo."},
      {"echo 'lpstat: Scheduler is not running.' >&2; exit 1", false,
       "Falha ao listar impressoras CUPS: o serviço de impressão (CUPS) não está respondendo. Verifique se ele está "
       "ativo e tente de novo."},
      {"echo 'lpstat: Forbidden' >&2; exit 1", false, "Falha ao listar impressoras CUPS: lpstat: Forbidden\n"},
  };
  // Adding lpstat again replaces its script, so each case sees only its own.
  for (const auto& c : cases) {
    tools_.add("lpstat", c.script);
    auto listed = list_cups_printers_sync(paths_);
    if (c.ok) {
      ASSERT_TRUE(listed) << c.script << ": " << listed.error();
      EXPECT_TRUE(listed->empty()) << c.script;
    } else {
      ASSERT_FALSE(listed) << c.script;
      EXPECT_EQ(listed.error(), c.error);
    }
  }
}

TEST_F(ToolsTest, PortugueseCupsOutputs) {
  // The script answers by its first argument: -a gives the accepting lines and -v the device
  // lines, both in Portuguese wording. The listing joins them by queue name.
  tools_.add("lpstat", R"(case "$1" in
  -a) printf 'XP_80 está aceitando requisições desde seg 01 jan 2024\nOutra não está aceitando requisições desde seg 01 jan 2024 -\n\tSem papel\n' ;;
  -v) printf 'dispositivo de XP_80: usb://Xprinter/XP-80?serial=1\ndispositivo para Outra: socket://printer.local:9100\n' ;;
esac)");
  auto listed = list_cups_printers_sync(paths_);
  ASSERT_TRUE(listed) << listed.error();
  ASSERT_EQ(listed->size(), 2u);
  EXPECT_EQ((*listed)[0].name, "XP_80");
  EXPECT_TRUE((*listed)[0].accepting);
  EXPECT_EQ((*listed)[0].device_uri, "usb://Xprinter/XP-80?serial=1");
  EXPECT_EQ((*listed)[1].name, "Outra");
  // "não está aceitando" must read as not accepting even though it contains "aceitando". The
  // tab-indented "Sem papel" line after it must not become a third queue.
  EXPECT_FALSE((*listed)[1].accepting);
  EXPECT_EQ((*listed)[1].device_uri, "socket://printer.local:9100");
}

TEST_F(ToolsTest, DeviceListFromStderrWhenStdoutIsBlank) {
  // -v prints only blanks on stdout and the device line on stderr, so the URI is found on stderr
  // when stdout holds nothing.
  tools_.add("lpstat", R"(case "$1" in
  -a) echo 'XP_80 accepting requests since Mon 01 Jan' ;;
  -v) echo '  ' ; echo 'device for XP_80: usb://Xprinter/XP-80' >&2 ;;
esac)");
  EXPECT_EQ(list_cups_printers_sync(paths_)->at(0).device_uri, "usb://Xprinter/XP-80");
}

TEST_F(ToolsTest, LpinfoFailures) {
  // The order of steps matters: no lpinfo at all, then exit 2 with Forbidden kept raw, then the
  // scheduler-down text, then a listing that succeeds.
  EXPECT_EQ(list_usb_devices_sync(paths_).error(), "lpinfo indisponível (No such file or directory).");
  tools_.add("lpinfo", "echo 'lpinfo: Forbidden' >&2; exit 2");
  EXPECT_EQ(list_usb_devices_sync(paths_).error(), "Falha ao descobrir dispositivos USB: lpinfo: Forbidden\n");
  // What lpinfo says when the scheduler is down.
  tools_.add("lpinfo", "echo 'lpinfo: Bad file descriptor' >&2; exit 1");
  EXPECT_EQ(list_usb_devices_sync(paths_).error(),
            "Falha ao descobrir dispositivos USB: o serviço de impressão (CUPS) não está respondendo. Verifique se ele "
            "está ativo e tente de novo.");
  // A failed queue listing leaves every device unqueued.
  tools_.add("lpinfo", "echo 'direct usb://GEZHI/micro-printer?serial=1'");
  // lpstat is never added in this test, so the queue listing fails while the device listing
  // succeeds.
  auto devices = list_usb_devices_sync(paths_);
  ASSERT_TRUE(devices) << devices.error();
  ASSERT_EQ(devices->size(), 1u);
  EXPECT_FALSE(devices->at(0).queued);
}

TEST_F(ToolsTest, LpFailuresAndTheJobFileIsAlwaysRemoved) {
  tools_.add("lpstat", "exit 0");
  const std::vector<std::uint8_t> bytes{1, 2, 3};
  // lpstat exits 0, but no lp exists yet, so the start error comes back with the "Falha ao
  // executar lp" prefix.
  auto no_lp = print_raw_cups(RawPrintRoads{paths_, {}}, "Cozinha", bytes);
  EXPECT_EQ(no_lp.error(), "Falha ao executar lp: No such file or directory");
  // The stand-in lp records what it was given and whether the file held the bytes.
  tools_.add(
      "lp",
      R"(eval last=\${$#}; od -An -tu1 "$last" | tr -s ' ' > "$(dirname "$0")/job.txt"; ls -l "$last" | cut -c1-10 >> "$(dirname "$0")/job.txt"
echo 'lp: The printer or class does not exist.' >&2; exit 1)");
  // The queue name is not trimmed: the error and the lp command line both keep " Cozinha " with
  // its spaces.
  auto failed = print_raw_cups(RawPrintRoads{paths_, {}}, " Cozinha ", bytes);
  EXPECT_EQ(failed.error(),
            "Falha ao enviar para a fila CUPS ' Cozinha ': lp: The printer or class does not exist.\n. Se a fila usar "
            "XP-420B/TSPL (etiqueta), corrija para XP-80 na aba Sistema.");
  const auto calls = tools_.calls();
  ASSERT_FALSE(calls.empty());
  const std::string& lp_call = calls.back();
  EXPECT_TRUE(lp_call.starts_with("lp -d  Cozinha  -o raw -o document-format=application/vnd.cups-raw ")) << lp_call;
  // The job file is the last argument of the recorded lp call.
  const std::string job = lp_call.substr(lp_call.rfind(' ') + 1);
  EXPECT_TRUE(fs::path(job).filename().string().starts_with("kuvari-cups-")) << job;
  EXPECT_EQ(fs::path(job).parent_path(), *private_job_dir());
  // The job file is gone even though lp failed.
  EXPECT_FALSE(fs::exists(job));
  std::ifstream seen(tools_.dir() / "job.txt");
  std::string content((std::istreambuf_iterator<char>(seen)), std::istreambuf_iterator<char>());
  // od lists the bytes as " 1 2 3", and ls shows mode -rw-------. So while lp ran, the file held
  // the ticket and only its owner could read it.
  EXPECT_EQ(content, " 1 2 3\n-rw-------\n");
}

TEST_F(ToolsTest, AHungToolIsRefusedAtOnceBeyondTwoRuns) {
  quiet_tools();
  tools_.add("lpstat", "exit 0");
  const fs::path hold = tools_.dir() / "hold";
  std::ofstream(hold) << "";
  // lp loops while the hold file exists, so both async prints stay inside lp until the file is
  // removed.
  tools_.add("lp", "while [ -e '" + hold.string() + "' ]; do sleep 0.05; done");
  auto print = [&] { return print_raw_cups(RawPrintRoads{paths_, {}}, "Cozinha", std::vector<std::uint8_t>{1, 2}); };
  auto first = std::async(std::launch::async, print);
  auto second = std::async(std::launch::async, print);
  auto lp_runs = [&] {
    const auto calls = tools_.calls();
    return std::count_if(calls.begin(), calls.end(), [](const std::string& c) { return c.starts_with("lp "); });
  };
  while (lp_runs() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(10));

  // Called on the test thread while both runs are blocked; it must return at once without starting
  // lp.
  auto third = print();
  fs::remove(hold);
  EXPECT_TRUE(first.get());
  EXPECT_TRUE(second.get());
  ASSERT_FALSE(third);
  EXPECT_EQ(third.error(),
            "CUPS não responde: lp ainda não terminou os pedidos anteriores. Tente de novo em instantes.");
  // Only the two held runs were recorded: the refused print never started a tool.
  EXPECT_EQ(lp_runs(), 2);
  // After first and second have returned, a new print is accepted.
  EXPECT_TRUE(print());  // the runs are free again
}

TEST_F(ToolsTest, PrivateJobDirRefusesAFolderOthersCanReach) {
  // XDG_RUNTIME_DIR is process-wide, so its value is saved here and restored at the end.
  const char* old = std::getenv("XDG_RUNTIME_DIR");
  std::string saved = old ? old : "";
  const fs::path open_dir = home_.root() / "runtime";
  fs::create_directory(open_dir);
  // Mode 0777 opens the runtime directory to group and others. private_job_dir must then choose
  // another directory with no group or other bits.
  fs::permissions(open_dir, fs::perms(0777));
  ::setenv("XDG_RUNTIME_DIR", open_dir.c_str(), 1);
  auto dir = private_job_dir();
  ASSERT_TRUE(dir) << dir.error();
  EXPECT_NE(*dir, open_dir);
  EXPECT_EQ(fs::status(*dir).permissions() & fs::perms(077), fs::perms::none);
  // Tightening the mode to 0700 makes the same runtime directory acceptable again.
  fs::permissions(open_dir, fs::perms(0700));
  EXPECT_EQ(*private_job_dir(), open_dir);
  if (old)
    ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
  else
    ::unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(ToolsTest, LpadminFailures) {
  // lpstat -a lists the queue Etiqueta, so repair gets past its unknown-queue check and reaches
  // lpadmin.
  tools_.add("lpstat", R"([ "$1" = -a ] && echo 'Etiqueta accepting requests since Mon'; exit 0)");
  EXPECT_EQ(add_usb_printer(paths_, "usb://X/Y", std::nullopt, std::nullopt).error(),
            "Falha ao executar lpadmin: No such file or directory");
  EXPECT_EQ(repair_printer(paths_, "Etiqueta", std::nullopt).error(),
            "Falha ao executar lpadmin: No such file or directory");
  tools_.add("lpadmin", "echo 'lpadmin: Forbidden' >&2; exit 1");
  EXPECT_EQ(
      add_usb_printer(paths_, "usb://X/Y", std::nullopt, std::nullopt).error(),
      "Não foi possível criar a fila CUPS 'X_Y': lpadmin: Forbidden\n. Tente em Ajustes > Impressoras (Use → Select "
      "Software → Xprinter XP-80).");
  EXPECT_EQ(repair_printer(paths_, "Etiqueta", std::nullopt).error(),
            "Não foi possível aplicar PPD de recibo (XP-80/58) em 'Etiqueta': lpadmin: Forbidden\n");
  const std::string ppd80 = paths_.receipt_ppd_80.string();
  // With no width given, repair applies the 80 mm PPD.
  EXPECT_EQ(tools_.calls().back(), "lpadmin -p Etiqueta -P " + ppd80 + " -E");
  auto calls = tools_.calls();
  // The add call is searched for among all calls, because the repair calls were recorded after it.
  EXPECT_NE(std::find(calls.begin(), calls.end(),
                      "lpadmin -p X_Y -E -v usb://X/Y -P " + ppd80 + " -D X Y -o printer-is-shared=false"),
            calls.end());
}

TEST_F(ToolsTest, NamesThatReadAsOptionsNeverReachATool) {
  quiet_tools();
  tools_.add("lpstat", "echo '-x accepting requests since Mon'; echo 'device for -x: usb://X/Y'");
  const std::vector<std::uint8_t> bytes{1};
  const std::string refused =
      "Nome de fila CUPS inválido: '-x'. Use letras, números, '_' ou '-', sem espaços e sem começar com '-'.";
  // "-x" would read as an option to lp, so it is refused before any tool runs.
  EXPECT_EQ(print_raw_cups(RawPrintRoads{paths_, {}}, "-x", bytes).error(), refused);
  // A leading space does not get past the check, and neither does the slash in "a/b" below.
  EXPECT_FALSE(print_raw_cups(RawPrintRoads{paths_, {}}, " -x", bytes));
  EXPECT_EQ(repair_printer(paths_, " -x ", std::nullopt).error(), refused);
  EXPECT_FALSE(print_raw_cups(RawPrintRoads{paths_, {}}, "a/b", bytes));
  // Not even lpstat ran for these refused names.
  EXPECT_TRUE(tools_.calls().empty());
  // A listed queue with such a name is not reused by add either.
  EXPECT_EQ(add_usb_printer(paths_, "usb://X/Y", std::nullopt, std::nullopt).error(), refused);
  for (const auto& call : tools_.calls()) EXPECT_TRUE(call.starts_with("lpstat")) << call;
}

TEST_F(ToolsTest, RepairWithoutTheReceiptPpdRunsNoTool) {
  tools_.add("lpstat", R"([ "$1" = -a ] && echo 'Etiqueta accepting requests since Mon'; exit 0)");
  quiet_tools();
  // Both PPD paths point at a file that does not exist.
  paths_.receipt_ppd_80 = paths_.receipt_ppd_58 = home_.root() / "missing.ppd";
  EXPECT_EQ(repair_printer(paths_, "Etiqueta", std::nullopt).error(),
            "PPD XPrinter não encontrado. Instale o .pkg net.xprinter.drv e tente de novo.");
  // The PPD check comes before the queue listing, so not even lpstat runs.
  EXPECT_TRUE(tools_.calls().empty());
  // The unknown-queue guard still holds once the PPD is there.
  paths_.receipt_ppd_80 = testing::fixture_dir() / "receipt-XP-80.ppd";
  // A queue missing from the lpstat -a listing is refused before lpadmin runs.
  EXPECT_EQ(repair_printer(paths_, "Outra", std::nullopt).error(), "Fila 'Outra' não encontrada.");
  for (const auto& call : tools_.calls()) EXPECT_TRUE(call.starts_with("lpstat")) << call;
}

TEST_F(ToolsTest, CupsNotRunningIsNotAvailable) {
  // lpstat -r exits 0 in both scripts, so only its text decides whether CUPS is available.
  tools_.add("lpstat", R"([ "$1" = -r ] && echo 'scheduler is not running'; exit 0)");
  EXPECT_FALSE(driver_status(paths_).cups_available);
  tools_.add("lpstat", R"([ "$1" = -r ] && echo 'scheduler is running'; exit 0)");
  EXPECT_TRUE(driver_status(paths_).cups_available);
}

TEST_F(ToolsTest, OpeningPages) {
  EXPECT_EQ(open_driver_page(paths_, "https://driver.example").error(),
            "Falha ao abrir o navegador: No such file or directory");
  // The launchers are tried in order. An earlier one is enough only when it exits 0, and the exit
  // status of the last one is ignored.
  paths_.system_printer_settings = {
      {"settings-a", {"one"}}, {"settings-b", {"two"}}, {"xdg-open", {"http://localhost:631/"}}};
  // When none can start, the last launcher's start error is returned without a prefix.
  EXPECT_EQ(open_system_printers(paths_).error(), "No such file or directory");
  // settings-a exits 3, so settings-b is tried and cannot start, and then xdg-open's exit 4 is
  // accepted because it is last.
  tools_.add("settings-a", "exit 3");
  tools_.add("xdg-open", "exit 4");  // any exit status of the last one is fine
  EXPECT_TRUE(open_system_printers(paths_));
  EXPECT_TRUE(open_driver_page(paths_, "https://driver.example"));
  EXPECT_EQ(tools_.calls(), (std::vector<std::string>{"settings-a one", "xdg-open http://localhost:631/",
                                                      "xdg-open https://driver.example"}));
  // Now settings-a still fails, settings-b exits 0, and the loop stops there.
  tools_.add("settings-b", "exit 0");
  EXPECT_TRUE(open_system_printers(paths_));
  EXPECT_EQ(tools_.calls().back(), "settings-b two");
}

TEST_F(ToolsTest, ALauncherAnswersAtOnceThoughWhatItStartedKeepsRunning) {
  // The stand-in leaves a "browser" behind that would hold a captured output.
  const std::string leave_child = R"(sleep 200 & echo $! > "$(dirname "$0")/browser.pid"; exit 0)";
  tools_.add("xdg-open", leave_child);
  EXPECT_TRUE(open_driver_page(paths_, "https://driver.example"));
  paths_.system_printer_settings = {{"settings-a", {"one"}}, {"xdg-open", {"http://localhost:631/"}}};
  tools_.add("settings-a", leave_child);
  EXPECT_TRUE(open_system_printers(paths_));
  std::ifstream pid_file(tools_.dir() / "browser.pid");
  // Kills the pids recorded in browser.pid so the sleeps do not outlive the test.
  for (std::string pid; std::getline(pid_file, pid);) ::kill(std::stoi(pid), SIGKILL);
  // settings-a exits 0, so the xdg-open entry in the settings list is never tried.
  EXPECT_EQ(tools_.calls(), (std::vector<std::string>{"xdg-open https://driver.example", "settings-a one"}));
}

// Lowers the process-wide tool time limit to 300 ms. TearDown puts the default back so that later
// tests get the normal limit.
class StalledTools : public ToolsTest {
 protected:
  void SetUp() override {
    ToolsTest::SetUp();
    printing::set_tool_time_limit(std::chrono::milliseconds(300));
  }
  void TearDown() override { printing::set_tool_time_limit(printing::kDefaultToolTimeLimit); }
};

TEST_F(StalledTools, ToolsThatNeverAnswerEndWithOneClearError) {
  tools_.add("lpstat", "exec sleep 300");
  EXPECT_EQ(list_cups_printers_sync(paths_).error(),
            "CUPS/lpstat indisponível (lpstat não respondeu em 300 ms e foi interrompido). No macOS, o serviço de "
            "impressão precisa estar ativo.");
  tools_.add("lpstat", "exit 0");
  tools_.add("lp", "exec sleep 300");
  EXPECT_EQ(print_raw_cups(RawPrintRoads{paths_, {}}, "Cozinha", std::vector<std::uint8_t>{1}).error(),
            "Falha ao executar lp: lp não respondeu em 300 ms e foi interrompido");
}

}  // namespace
}  // namespace kuvari::printing::cups
