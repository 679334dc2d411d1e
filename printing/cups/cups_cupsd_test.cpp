// The CUPS transport against a private cupsd: real lpstat, lpinfo, lpadmin,
// lp, cancel, cupsenable and cupsdisable, and a backend that captures jobs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

#include "printing/common/testing/temp_home.h"
#include "printing/cups/cups_commands.h"
#include "printing/cups/job_outcome.h"
#include "printing/cups/preferred_store.h"
#include "printing/cups/queue_admin.h"
#include "printing/cups/queue_device.h"
#include "printing/cups/testing/private_cupsd.h"
#include "printing/cups/usb_devices.h"
#include "printing/cups/usb_direct/direct_writer.h"
#include "printing/cups/usb_direct/testing/fake_usb_bus.h"

namespace kuvari::printing::cups {
namespace {

namespace fs = std::filesystem;
using testing::PrivateCupsd;
using testing::run;
using usb_direct::testing::FakeBus;

// Reads the whole file in binary, so a stored preference can be compared byte for byte, including
// its two-space indent and the absence of a trailing newline.
std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Builds the bytes as (i*7+3)%256: i=0 gives 3, i=1 gives 10, i=36 gives 255, i=37 gives 6.
// Because 7 and 256 share no factor, every run of 256 bytes holds every value once, 0 and 0xff
// included. A 2048-byte ticket therefore shows whether any byte value is lost or altered on the
// way.
std::vector<std::uint8_t> ticket(std::size_t size) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>((i * 7 + 3) % 256);
  return bytes;
}

// Every test talks to one private cupsd and to temp-home paths; CupsPaths points PPDs, drivers and
// the dev directory at folders under that home.
class CupsdTest : public ::testing::Test {
 protected:
  // The daemon is started once for the whole suite. It is kept through a static raw pointer and
  // deleted in TearDownTestSuite.
  static void SetUpTestSuite() { cupsd_ = new PrivateCupsd(); }
  static void TearDownTestSuite() {
    delete cupsd_;
    cupsd_ = nullptr;
  }

  void SetUp() override {
    // If the daemon failed to start, every test stops here and reports the start error, instead of
    // failing later on confusing tool output.
    ASSERT_TRUE(cupsd_->start_error().empty()) << cupsd_->start_error();
    // reset() runs before each test, so a test sees the daemon's reset state and not the queues
    // the previous test added.
    cupsd_->reset();
    drivers_ = home_.root() / "drivers";
    dev_ = home_.root() / "dev";
    fs::create_directories(drivers_);
    fs::create_directories(dev_);
    paths_.platform = "linux";
    paths_.ppd_dir = cupsd_->ppd_dir();
    paths_.receipt_ppd_80 = drivers_ / "XP-80.ppd";
    paths_.receipt_ppd_58 = drivers_ / "XP-58.ppd";
    // Per DriverStatusHints, the location flagged false counts as a driver as soon as it exists,
    // while the one flagged true counts only once a receipt PPD is in it.
    paths_.driver_locations = {{drivers_ / "vendor", false}, {drivers_, true}};
    paths_.dev_dir = dev_;
    paths_.opener = "xdg-open";
  }

  // The receipt PPD fixtures are copied into the paths add and repair use. The flags let a test
  // install only one of the two widths.
  void install_receipt_ppds(bool with80 = true, bool with58 = true) {
    if (with80) fs::copy_file(testing::fixture_dir() / "receipt-XP-80.ppd", paths_.receipt_ppd_80);
    if (with58) fs::copy_file(testing::fixture_dir() / "receipt-XP-58.ppd", paths_.receipt_ppd_58);
  }

  // lpadmin -E enables the queue and makes it accept jobs, and -P installs the named fixture as
  // the queue's PPD.
  static void add_queue(const std::string& name, const std::string& uri, const std::string& ppd_fixture) {
    auto r = run("lpadmin", {"-p", name, "-E", "-v", uri, "-P", (testing::fixture_dir() / ppd_fixture).string()});
    ASSERT_EQ(r.exit_code, 0) << r.err;
  }

  // Uses EXPECT rather than ASSERT, so a failed listing is recorded and an empty vector comes back
  // for the caller to keep checking.
  std::vector<CupsPrinter> listed() const {
    auto printers = list_cups_printers_sync(paths_);
    EXPECT_TRUE(printers) << printers.error();
    return printers ? *printers : std::vector<CupsPrinter>{};
  }

  std::optional<CupsPrinter> queue(const std::string& name) const {
    for (const auto& p : listed())
      if (p.name == name) return p;
    return std::nullopt;
  }

  // Requires "enabled" to appear in lpstat -p output and "disabled" not to.
  static bool queue_enabled(const std::string& name) {
    auto r = run("lpstat", {"-p", name});
    return r.out.find("enabled") != std::string::npos && r.out.find("disabled") == std::string::npos;
  }

  // The default writer is empty; tests that reach the USB road pass their own.
  printing::CommandSet registry(CupsPrinterState& state, DirectWriter writer = {}) const {
    return cups_commands(state, CupsEnvironment{RawPrintRoads{paths_, std::move(writer)}, "https://driver.example"});
  }

  // Finds the command by its spec name and runs its body directly with `args`. An unknown name
  // returns an error Result.
  static Result<Json> call(const printing::CommandSet& commands, const std::string& name,
                           const printing::CommandArgs& args = {}) {
    for (const auto& command : commands)
      if (command.spec.name == name) return command.body(args);
    return fail("no command " + name);
  }

  static inline PrivateCupsd* cupsd_ = nullptr;
  testing_support::TempHome home_;
  fs::path drivers_, dev_;
  CupsPaths paths_;
};

// With no queue and no announced device, both listings succeed and are empty; they are not errors.
TEST_F(CupsdTest, NoQueueIsAnEmptyListNotAnError) {
  EXPECT_TRUE(listed().empty());
  auto devices = list_usb_devices_sync(paths_);
  ASSERT_TRUE(devices) << devices.error();
  EXPECT_TRUE(devices->empty());
}

// This covers four queues: one with a USB URI, one with a label PPD, one with a Latin-1 PPD the
// classifier cannot read, and a receipt queue on a capture URI.
TEST_F(CupsdTest, ClassifiesQueuesByPpdUriAndState) {
  add_queue("XP_80", "usb://Xprinter/XP-80?serial=1", "receipt-XP-80.ppd");
  add_queue("Etiqueta", "capture:/label", "label-XP-420B.ppd");
  add_queue("Office_Laser", "capture:/office", "unreadable-latin1.ppd");
  add_queue("Balcao", "capture:/counter", "receipt-XP-80.ppd");
  // cupsreject with a reason makes the queue stop accepting, and lpstat then prints the reason
  // indented under it.
  ASSERT_EQ(run("cupsreject", {"-r", "Sem papel", "Office_Laser"}).exit_code, 0);

  auto printers = listed();
  std::vector<std::string> names;
  for (const auto& p : printers) names.push_back(p.name);
  // The indented reason under a rejecting queue is not a queue of its own.
  EXPECT_EQ(names, (std::vector<std::string>{"Balcao", "Etiqueta", "XP_80", "Office_Laser"}));

  // The whole record is pinned as JSON, which also fixes the camelCase field names and their
  // order.
  auto xp = *queue("XP_80");
  EXPECT_EQ(
      to_json(xp).dump(),
      R"({"name":"XP_80","displayName":"XP 80","isXprinter":true,"accepting":true,"isReceiptPpd":true,"needsPpdRepair":false,"ppdModel":"Xprinter XP-80","deviceUri":"usb://Xprinter/XP-80?serial=1"})");
  auto label = *queue("Etiqueta");
  EXPECT_TRUE(label.needs_ppd_repair);
  EXPECT_FALSE(label.is_receipt_ppd);
  EXPECT_TRUE(label.is_xprinter);  // only through its PPD
  EXPECT_EQ(label.ppd_model, "Xprinter XP-420B");
  auto office = *queue("Office_Laser");
  EXPECT_FALSE(office.accepting);
  EXPECT_FALSE(office.is_xprinter);
  EXPECT_EQ(office.ppd_model, std::nullopt);  // Latin-1 PPD: unreadable
  EXPECT_EQ(office.device_uri, "capture:/office");
}

TEST_F(CupsdTest, UsbDevicesComeFromLpinfoAndKnowTheirQueue) {
  // Makes lpinfo report these three direct USB URIs. The list comes back in a different order from
  // the one announced here. The announced URI whose queue exists is marked with that queue, and
  // display names turn %20 and hyphens into spaces.
  cupsd_->announce({{"direct", "usb://EPSON/TM-T20%20II"},
                    {"direct", "usb://Xprinter/XP-80?serial=1"},
                    {"direct", "usb://GEZHI/micro-printer?serial=0123"}});
  add_queue("XP_80", "usb://Xprinter/XP-80?serial=1", "receipt-XP-80.ppd");
  auto devices = list_usb_devices_sync(paths_);
  ASSERT_TRUE(devices) << devices.error();
  ASSERT_EQ(devices->size(), 3u);
  EXPECT_EQ((*devices)[0].display_name, "GEZHI micro printer");
  EXPECT_FALSE((*devices)[0].queued);
  EXPECT_EQ((*devices)[1].queue_name, "XP_80");
  EXPECT_EQ((*devices)[2].display_name, "EPSON TM T20 II");
  EXPECT_FALSE((*devices)[2].is_thermal);
}

// Covers the lp road end to end: bytes, no leftover temporary files, and the preference update,
// which takes the new queue but keeps the old width.
TEST_F(CupsdTest, PrintThroughLpDeliversBytesUnchangedAndUpdatesPreferred) {
  add_queue("Cozinha_Rede", "capture:/kitchen", "receipt-XP-80.ppd");
  CupsPrinterState state;
  // A preference for another queue with width 58 is stored first, so the test shows the width
  // carrying over to the printed queue.
  ASSERT_TRUE(kPreferredFile.save(printing::CupsPreferred{"Outra", "Outra fila", 58}));
  auto r = registry(state);
  const auto bytes = ticket(2048);
  printing::CommandArgs args;
  args.set("queue", std::string("Cozinha_Rede"));
  args.set("bytes", bytes);
  auto printed = call(r, "cups_print_raw", args);
  ASSERT_TRUE(printed) << printed.error();
  EXPECT_TRUE(printed->is_null());

  // Waits for one captured job on the queue's backend, and compares it with the sent ticket byte
  // for byte.
  auto jobs = cupsd_->captured("Cozinha_Rede", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], std::string(bytes.begin(), bytes.end()));

  auto job_dir = private_job_dir();
  ASSERT_TRUE(job_dir);
  // No file with the transport's temporary prefix may remain in the job directory once the print
  // returns.
  for (const auto& entry : fs::directory_iterator(*job_dir))
    EXPECT_FALSE(entry.path().filename().string().starts_with("kuvari-cups-")) << entry.path();

  // The new queue keeps the width of the previous preference.
  EXPECT_EQ(slurp(*preferred_path()),
            "{\n  \"name\": \"Cozinha_Rede\",\n  \"displayName\": \"Cozinha Rede\",\n  \"paperWidth\": 58\n}");
  EXPECT_EQ(call(r, "cups_get_preferred")->dump(),
            R"({"name":"Cozinha_Rede","displayName":"Cozinha Rede","paperWidth":58})");

  // Without a queue the preferred one is used.
  printing::CommandArgs again;
  // A second print with no queue argument must land on the queue the first print stored as
  // preferred.
  again.set("bytes", std::vector<std::uint8_t>{0x1b, 0x40, 0x0a});
  ASSERT_TRUE(call(r, "cups_print_raw", again));
  jobs = cupsd_->captured("Cozinha_Rede", 2);
  ASSERT_EQ(jobs.size(), 2u);
  EXPECT_EQ(jobs[1], "\x1b\x40\x0a");
}

// Only an explicit true keeps the preference. Both false and an absent flag move it to the printed
// queue, keeping the stored width 58.
TEST_F(CupsdTest, KeepPreferredLeavesThePreferredRecordAsItWas) {
  add_queue("Bar_Rede", "capture:/bar", "receipt-XP-80.ppd");
  const std::string stored = "{\n  \"name\": \"Outra\",\n  \"displayName\": \"Outra fila\",\n  \"paperWidth\": 58\n}";
  struct Case {
    const char* label;
    std::optional<bool> keep;
    std::string preferred_after;
  };
  const Case cases[] = {
      {"kept", true, stored},
      {"false moves it", false,
       "{\n  \"name\": \"Bar_Rede\",\n  \"displayName\": \"Bar Rede\",\n  \"paperWidth\": 58\n}"},
      {"absent moves it", std::nullopt,
       "{\n  \"name\": \"Bar_Rede\",\n  \"displayName\": \"Bar Rede\",\n  \"paperWidth\": 58\n}"},
  };
  // The queue is never reset between cases, so captured jobs accumulate: the third case waits for
  // and expects 3.
  int printed_jobs = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Each case stores the same preference again and checks the file, so a move in an earlier case
    // cannot leak into the next. A fresh state and registry are also built per case.
    ASSERT_TRUE(kPreferredFile.save(printing::CupsPreferred{"Outra", "Outra fila", 58}));
    ASSERT_EQ(slurp(*preferred_path()), stored);
    CupsPrinterState state;
    auto r = registry(state);
    printing::CommandArgs args;
    args.set("queue", std::string("Bar_Rede"));
    args.set("bytes", ticket(16));
    if (c.keep) args.set("keepPreferred", *c.keep);
    auto printed = call(r, "cups_print_raw", args);
    ASSERT_TRUE(printed) << printed.error();
    ++printed_jobs;
    EXPECT_EQ(cupsd_->captured("Bar_Rede", printed_jobs).size(), static_cast<std::size_t>(printed_jobs));
    EXPECT_EQ(slurp(*preferred_path()), c.preferred_after);
  }
}

TEST_F(CupsdTest, PrintWithoutQueueOrPreferenceRunsNothing) {
  CupsPrinterState state;
  auto r = registry(state);
  printing::CommandArgs args;
  // A whitespace-only queue with no stored preference takes the failure branch of print_raw.
  args.set("queue", std::string("   "));
  args.set("bytes", std::vector<std::uint8_t>{1});
  EXPECT_EQ(call(r, "cups_print_raw", args).error(),
            "Nenhuma impressora USB do sistema preferida. Escolha uma fila em Loja > Impressão > USB.");
  // Empty bytes are refused with their own message, checked here with a queue name that was never
  // added.
  EXPECT_EQ(print_raw_cups(RawPrintRoads{paths_, {}}, "Fila", {}).error(), "Nada para imprimir.");
}

// Printing to a queue with a label PPD first installs the receipt PPD on it. The bytes, including
// a 0 and a 0xff, then arrive unchanged.
TEST_F(CupsdTest, LabelNetworkQueueGetsReceiptPpdThenPrintsThroughLp) {
  install_receipt_ppds();
  add_queue("Etiqueta_Rede", "capture:/label", "label-XP-420B.ppd");
  const std::vector<std::uint8_t> bytes{'o', 'k', 0, 0xff};
  ASSERT_TRUE(print_raw_cups(RawPrintRoads{paths_, {}}, "Etiqueta_Rede", bytes));
  auto jobs = cupsd_->captured("Etiqueta_Rede", 1);
  ASSERT_EQ(jobs.size(), 1u);
  EXPECT_EQ(jobs[0], std::string("ok\0\xff", 4));
  auto fixed = *queue("Etiqueta_Rede");
  EXPECT_TRUE(fixed.is_receipt_ppd);
  EXPECT_FALSE(fixed.needs_ppd_repair);
}

// Only the prefix and the suffix are fixed; the middle is lp's own error text.
TEST_F(CupsdTest, UnknownQueueReportsLpError) {
  auto printed = print_raw_cups(RawPrintRoads{paths_, {}}, "Nao_Existe", std::vector<std::uint8_t>{1, 2});
  ASSERT_FALSE(printed);
  EXPECT_TRUE(printed.error().starts_with("Falha ao enviar para a fila CUPS 'Nao_Existe': lp: ")) << printed.error();
  EXPECT_TRUE(
      printed.error().ends_with(". Se a fila usar XP-420B/TSPL (etiqueta), corrija para XP-80 na aba Sistema."));
}

TEST_F(CupsdTest, StoppedOrRejectingQueueFailsAndQueuesNothing) {
  struct Case {
    std::vector<std::string> tool;
    std::string message;
  };
  // One queue is paused and the other stops accepting. Each case must fail with its own message
  // and leave no job behind.
  for (const auto& c : std::vector<Case>{
           {{"cupsdisable", "Cozinha"},
            "A fila CUPS 'Cozinha' está pausada. Retome a fila nas impressoras do sistema e tente de novo."},
           {{"cupsreject", "Cozinha"},
            "A fila CUPS 'Cozinha' não está aceitando trabalhos. Libere a fila nas impressoras do sistema e tente de "
            "novo."}}) {
    SCOPED_TRACE(c.tool[0]);
    // Resetting per case is what allows the same queue name to be added again with a fresh state.
    cupsd_->reset();
    add_queue("Cozinha", "capture:/kitchen", "receipt-XP-80.ppd");
    ASSERT_EQ(run(c.tool[0], {c.tool[1]}).exit_code, 0);
    EXPECT_EQ(print_raw_cups(RawPrintRoads{paths_, {}}, "Cozinha", ticket(64)).error(), c.message);
    EXPECT_EQ(run("lpstat", {"-o", "Cozinha"}).out, "");
  }
}

// The capture backend exits with each status in turn. Each case must fail with a message starting
// as shown, and no job may stay queued.
TEST_F(CupsdTest, AJobThePrinterDidNotFinishIsNotPrinted) {
  struct Case {
    int backend_status;  // CUPS backend exit codes
    std::string message;
  };
  for (const auto& c :
       std::vector<Case>{{1, "A fila CUPS 'Cozinha' reteve o trabalho sem imprimir."},  // failed: the job is held
                         {4, "A fila CUPS 'Cozinha' parou sem imprimir"},               // stop the queue
                         {5, "O trabalho na fila CUPS 'Cozinha' foi cancelado."}}) {
    SCOPED_TRACE(c.backend_status);
    cupsd_->reset();
    add_queue("Cozinha", "capture:/kitchen", "receipt-XP-80.ppd");
    // No state text, only the exit status given.
    cupsd_->backend_reports("Cozinha", "", c.backend_status);
    auto printed = print_raw_cups(RawPrintRoads{paths_, {}}, "Cozinha", ticket(64));
    ASSERT_FALSE(printed);
    EXPECT_TRUE(printed.error().starts_with(c.message)) << printed.error();
    // Nothing of ours is left to come out later.
    EXPECT_EQ(run("lpstat", {"-o", "Cozinha"}).out, "");
  }
}

// The backend prints CUPS state-reason lines: "+" adds a reason and "-" removes it. Media-empty
// with no suffix, media-needed-error and cover-open-error fail the print. Suffixes -warning and
// -report do not. A reason added and then removed before the job ends leaves nothing, so the job
// counts as printed.
TEST_F(CupsdTest, PaperOrCoverTroubleAfterTheJobIsNotPrinted) {
  struct Case {
    std::string says;
    std::optional<std::string> message;  // nullopt: printed
  };
  for (const auto& c : std::vector<Case>{
           {"STATE: +media-empty\n", "O papel acabou durante a impressão. Troque a bobina e imprima de novo."},
           {"STATE: +media-needed-error\n", "O papel acabou durante a impressão. Troque a bobina e imprima de novo."},
           {"STATE: +cover-open-error\n", "Tampa da impressora aberta. Feche a tampa e tente de novo."},
           {"STATE: +media-low-warning\n", std::nullopt},  // near the end: still printed
           {"STATE: +media-empty-report\n", std::nullopt},
           {"STATE: +media-empty-error\nSTATE: -media-empty-error\n", std::nullopt}}) {
    SCOPED_TRACE(c.says);
    cupsd_->reset();
    add_queue("Cozinha", "capture:/kitchen", "receipt-XP-80.ppd");
    cupsd_->backend_reports("Cozinha", c.says);
    auto printed = print_raw_cups(RawPrintRoads{paths_, {}}, "Cozinha", ticket(64));
    if (c.message) {
      EXPECT_EQ(printed.error(), *c.message);
    } else {
      EXPECT_TRUE(printed) << printed.error();
    }
  }
}

// Two jobs wait on a paused USB queue: another program's, and one titled with the transport's own
// prefix. The USB road must cancel only the latter.
TEST_F(CupsdTest, UsbRoadCancelsOnlyItsOwnEarlierJobs) {
  add_queue("GEZHI_USB", "usb://GEZHI/micro-printer?serial=0123", "receipt-XP-80.ppd");
  // Pausing the queue keeps both jobs pending, so neither prints before the USB road runs.
  ASSERT_EQ(run("cupsdisable", {"GEZHI_USB"}).exit_code, 0);
  const auto file = home_.root() / "job.txt";
  std::ofstream(file) << "relatorio de outro programa";
  ASSERT_EQ(run("lp", {"-d", "GEZHI_USB", "-o", "raw", "-t", "relatorio", file.string()}).exit_code, 0);
  ASSERT_EQ(run("lp", {"-d", "GEZHI_USB", "-o", "raw", "-t", "kuvari-cups-1.bin", file.string()}).exit_code, 0);
  FakeBus bus;
  // The fake device's serial "0123" matches the one in the queue's URI.
  bus.devices_on_bus.push_back(usb_direct::testing::printer(0x28e9, 0x0289, "GEZHI", "micro-printer", "0123"));
  printing::SilentPrinters silent;
  DirectWriter writer = [&](const std::string& uri, std::span<const std::uint8_t> bytes) {
    return usb_direct::write_direct(
        bus, uri, bytes, [](auto) {}, silent);
  };
  // The queue is enabled again after the direct write, which lets the foreign job print. The test
  // asks for up to 2 jobs, but only that one may arrive.
  ASSERT_TRUE(print_raw_cups(RawPrintRoads{paths_, writer}, "GEZHI_USB", ticket(32)));
  // The other program's job prints once the queue runs again; our stale one never does.
  EXPECT_EQ(cupsd_->captured("GEZHI_USB", 2, 3000), std::vector<std::string>{"relatorio de outro programa"});
}

TEST_F(CupsdTest, AddCreatesReceiptQueueForUsbPrinter) {
  install_receipt_ppds();
  const std::string uri = "usb://Xprinter/XP-80%20C?serial=7";
  // The URI has surrounding spaces and the display name is blank. The stored URI is the trimmed
  // one, and both names are derived from the URI: spaces for the display name, underscores for the
  // queue name. Width 58 selects the 58 PPD; the returned record gives the short model, while the
  // listing reads the model from the installed PPD.
  auto added = add_usb_printer(paths_, "  " + uri + " ", std::string("  "), std::uint8_t{58});
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->name, "Xprinter_XP_80_C");
  EXPECT_EQ(added->display_name, "Xprinter XP 80 C");
  EXPECT_EQ(added->ppd_model, "XP-58");
  EXPECT_EQ(added->device_uri, uri);

  auto listed_queue = queue("Xprinter_XP_80_C");
  ASSERT_TRUE(listed_queue);
  EXPECT_EQ(listed_queue->device_uri, uri);
  EXPECT_TRUE(listed_queue->accepting);
  EXPECT_EQ(listed_queue->ppd_model, "Xprinter XP-58");
  auto options = run("lpoptions", {"-p", "Xprinter_XP_80_C"});
  EXPECT_NE(options.out.find("printer-is-shared=false"), std::string::npos) << options.out;
  EXPECT_NE(options.out.find("printer-info='Xprinter XP 80 C'"), std::string::npos) << options.out;
  EXPECT_TRUE(queue_enabled("Xprinter_XP_80_C"));
}

// A queue with the same URI and a receipt PPD is returned as it is: the display name and width
// given to add are ignored, and no second queue appears.
TEST_F(CupsdTest, AddReusesReceiptQueueUntouched) {
  install_receipt_ppds();
  const std::string uri = "usb://Xprinter/XP-80?serial=1";
  add_queue("Minha_XP", uri, "receipt-XP-58.ppd");
  const auto ppd = cupsd_->ppd_dir() / "Minha_XP.ppd";
  // An unchanged modification time shows the PPD was not rewritten.
  const auto before = fs::last_write_time(ppd);
  auto added = add_usb_printer(paths_, uri, std::string("Outro Nome"), std::uint8_t{80});
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(*added, *queue("Minha_XP"));
  EXPECT_EQ(added->ppd_model, "Xprinter XP-58");  // still its own PPD
  EXPECT_EQ(fs::last_write_time(ppd), before);
  EXPECT_EQ(listed().size(), 1u);
}

// Here the queue with the same URI has a label PPD. Add gives it the receipt PPD under its
// existing name and cancels the job that was pending under the wrong PPD.
TEST_F(CupsdTest, AddRepairsLabelQueueAndDropsItsJobs) {
  install_receipt_ppds();
  const std::string uri = "usb://GEZHI/micro-printer?serial=0123";
  add_queue("Etiqueta_USB", uri, "label-XP-420B.ppd");
  // Pausing keeps the raw job pending, so the later empty lpstat -o shows it was removed rather
  // than printed.
  ASSERT_EQ(run("cupsdisable", {"Etiqueta_USB"}).exit_code, 0);
  const auto job = testing::fixture_dir() / "receipt-XP-80.ppd";
  ASSERT_EQ(run("lp", {"-d", "Etiqueta_USB", "-o", "raw", job.string()}).exit_code, 0);
  ASSERT_NE(run("lpstat", {"-o", "Etiqueta_USB"}).out, "");

  auto added = add_usb_printer(paths_, uri, std::nullopt, std::nullopt);
  ASSERT_TRUE(added) << added.error();
  EXPECT_EQ(added->name, "Etiqueta_USB");
  EXPECT_TRUE(added->is_receipt_ppd);
  EXPECT_FALSE(added->needs_ppd_repair);
  EXPECT_EQ(added->ppd_model, "Xprinter XP-80");
  EXPECT_EQ(run("lpstat", {"-o", "Etiqueta_USB"}).out, "");
}

// The name is trimmed of spaces and tabs. With only the 58 PPD installed, width 80 gets the 58
// PPD, and the paused queue is enabled again.
TEST_F(CupsdTest, RepairTrimsTheNameAndRefusesBlank) {
  install_receipt_ppds(false, true);  // only XP-58: width 80 falls back to it
  add_queue("Etiqueta", "capture:/label", "label-XP-420B.ppd");
  ASSERT_EQ(run("cupsdisable", {"Etiqueta"}).exit_code, 0);
  auto repaired = repair_printer(paths_, "  Etiqueta \t", std::uint8_t{80});
  ASSERT_TRUE(repaired) << repaired.error();
  EXPECT_EQ(repaired->name, "Etiqueta");
  EXPECT_EQ(repaired->ppd_model, "Xprinter XP-58");
  EXPECT_TRUE(repaired->is_receipt_ppd);
  EXPECT_TRUE(queue_enabled("Etiqueta"));
  EXPECT_EQ(repair_printer(paths_, "   ", std::nullopt).error(), "Informe a fila CUPS.");
  // A name that is no queue is not created by the repair.
  EXPECT_EQ(repair_printer(paths_, "Nao_Existe", std::nullopt).error(), "Fila 'Nao_Existe' não encontrada.");
  EXPECT_EQ(listed().size(), 1u);
}

// With no receipt PPD installed, add and repair fail with the same message and leave the label
// queue untouched. A URI with a non-USB scheme gets its own message instead.
TEST_F(CupsdTest, AddAndRepairNeedTheReceiptPpd) {
  add_queue("Etiqueta", "capture:/label", "label-XP-420B.ppd");
  const std::string missing = "PPD XPrinter não encontrado. Instale o .pkg net.xprinter.drv e tente de novo.";
  EXPECT_EQ(add_usb_printer(paths_, "usb://X/Y", std::nullopt, std::nullopt).error(), missing);
  EXPECT_EQ(repair_printer(paths_, "Etiqueta", std::nullopt).error(), missing);
  EXPECT_TRUE(queue("Etiqueta")->needs_ppd_repair);
  EXPECT_EQ(listed().size(), 1u);
  EXPECT_EQ(add_usb_printer(paths_, "ipp://x", std::nullopt, std::nullopt).error(), "URI USB inválida.");
}

// The hint depends on what is found: a thermal USB device with no driver, a driver with no queue,
// a driver with a queue, or nothing at all.
TEST_F(CupsdTest, DriverStatusHints) {
  cupsd_->announce({{"direct", "usb://GEZHI/micro-printer?serial=0123"}});
  // Thermal printer, no queue, no driver.
  auto status = driver_status(paths_);
  EXPECT_TRUE(status.cups_available);
  EXPECT_FALSE(status.xprinter_driver_detected);
  EXPECT_EQ(status.hint,
            "Achamos 1 térmica USB, mas o driver XPrinter ainda não foi detectado. Instale o .pkg net.xprinter.drv e "
            "depois adicione a fila.");
  // A shared PPD folder counts only with a receipt entry in it.
  install_receipt_ppds();
  status = driver_status(paths_);
  EXPECT_TRUE(status.xprinter_driver_detected);
  EXPECT_EQ(
      to_json(status).dump(),
      R"({"platform":"linux","cupsAvailable":true,"xprinterDriverDetected":true,"hint":"Achamos 1 térmica USB (ex.: GEZHI) — elas não aparecem em /dev/cu.* porque são classe Printer, não serial. Use “Adicionar fila” abaixo (driver XPrinter já detectado)."})");
  // With a queue.
  add_queue("Balcao", "capture:/counter", "receipt-XP-80.ppd");
  EXPECT_EQ(driver_status(paths_).hint,
            "Driver/PPD XPrinter detectado. Impressoras USB classe Printer (GEZHI/XPrinter) não criam porta em /dev — "
            "use a lista CUPS abaixo.");
  // Nothing detected: an empty shared folder does not count, a vendor folder does.
  fs::remove(paths_.receipt_ppd_80);
  fs::remove(paths_.receipt_ppd_58);
  EXPECT_EQ(
      driver_status(paths_).hint,
      "Driver XPrinter (net.xprinter.drv) não detectado. Instale o .pkg oficial da XPrinter (não redistribuímos o "
      "pacote proprietário no app), depois adicione a impressora no macOS.");
  // An empty vendor folder is enough for detection, unlike the shared folder above.
  fs::create_directory(drivers_ / "vendor");
  EXPECT_TRUE(driver_status(paths_).xprinter_driver_detected);
}

// The match is exact: a different case or a leading space finds nothing.
TEST_F(CupsdTest, QueueDeviceLookupMatchesTheExactName) {
  add_queue("GEZHI_USB", "usb://GEZHI/micro-printer?serial=0123", "receipt-XP-80.ppd");
  add_queue("Cozinha", "capture:/kitchen", "receipt-XP-80.ppd");
  struct Case {
    std::string name;
    std::optional<std::string> uri;  // nullopt: no such queue
  };
  for (const auto& c : std::vector<Case>{{"GEZHI_USB", "usb://GEZHI/micro-printer?serial=0123"},
                                         {"Cozinha", "capture:/kitchen"},
                                         {"gezhi_usb", std::nullopt},
                                         {" GEZHI_USB", std::nullopt},
                                         {"Nenhuma", std::nullopt}}) {
    SCOPED_TRACE(c.name);
    auto found = lookup_queue_device(c.name);
    ASSERT_EQ(found.has_value(), c.uri.has_value());
    if (found) {
      EXPECT_EQ(found->device_uri, c.uri);
    }
  }

  // A scheduler that cannot be reached knows no queue.
  const std::string server = std::getenv("CUPS_SERVER");
  ::setenv("CUPS_SERVER", (home_.root() / "missing.sock").c_str(), 1);
  // Pointing CUPS_SERVER at a socket that does not exist makes the lookup answer "no queue"
  // instead of an error. The variable is restored at once, so the next check and later tests reach
  // the private daemon again.
  EXPECT_FALSE(lookup_queue_device("GEZHI_USB"));
  ::setenv("CUPS_SERVER", server.c_str(), 1);
  EXPECT_TRUE(lookup_queue_device("GEZHI_USB"));
}

// A queue with a USB URI prints through the direct writer. The queue must be paused during the
// write and enabled after it, both on success and on failure.
TEST_F(CupsdTest, UsbQueueIsPausedWhileTheDirectWriterRunsAndEnabledAfter) {
  add_queue("GEZHI_USB", "usb://GEZHI/micro-printer?serial=0123", "receipt-XP-80.ppd");
  FakeBus bus;
  bus.devices_on_bus.push_back(usb_direct::testing::printer(0x28e9, 0x0289, "GEZHI", "micro-printer", "0123"));
  bool paused_during_write = false;
  // On the first bulk transfer, the callback records whether the queue was paused at that moment.
  bus.devices_on_bus[0].bulk = [&](int call, int) {
    if (call == 0) paused_during_write = !queue_enabled("GEZHI_USB");
    return usb_direct::testing::BulkOutcome{};
  };
  printing::SilentPrinters silent;
  DirectWriter writer = [&](const std::string& uri, std::span<const std::uint8_t> bytes) {
    return usb_direct::write_direct(
        bus, uri, bytes, [](auto) {}, silent);
  };
  const auto bytes = ticket(300);
  ASSERT_TRUE(print_raw_cups(RawPrintRoads{paths_, writer}, "GEZHI_USB", bytes));
  EXPECT_TRUE(paused_during_write);
  EXPECT_TRUE(queue_enabled("GEZHI_USB"));
  EXPECT_EQ(bus.log->received["28e9:0289"], bytes);
  EXPECT_TRUE(cupsd_->captured("GEZHI_USB", 1, 300).empty());  // never through lp

  // The writer fails and no Bluetooth port exists: the queue is enabled again.
  bus.devices_on_bus.clear();
  // With the bus emptied and no serial port in the dev directory, the writer fails and the
  // Bluetooth advice reaches the error.
  auto failed = print_raw_cups(RawPrintRoads{paths_, writer}, "GEZHI_USB", bytes);
  ASSERT_FALSE(failed);
  EXPECT_EQ(
      failed.error(),
      "Impressora USB 'usb://GEZHI/micro-printer?serial=0123' não encontrada via libusb. Neste Mac, prefira Loja > "
      "Impressão > Bluetooth para a GEZHI. Recomendado: Loja > Impressão > Bluetooth (conectar) e imprimir por lá.");
  EXPECT_TRUE(queue_enabled("GEZHI_USB"));
}

// The fake device's status answer makes the writer report no paper: the paper message replaces the
// Bluetooth advice, nothing reaches the bulk endpoint, and the queue is enabled again.
TEST_F(CupsdTest, UsbPrinterWithoutPaperFailsWithItsOwnMessage) {
  add_queue("GEZHI_USB", "usb://GEZHI/micro-printer?serial=0123", "receipt-XP-80.ppd");
  FakeBus bus;
  bus.devices_on_bus.push_back(usb_direct::testing::printer(0x28e9, 0x0289, "GEZHI", "micro-printer", "0123"));
  bus.devices_on_bus[0].status_answer = [](int) { return std::vector<std::uint8_t>{0x12, 0x12, 0x12, 0x72}; };
  printing::SilentPrinters silent;
  DirectWriter writer = [&](const std::string& uri, std::span<const std::uint8_t> bytes) {
    return usb_direct::write_direct(
        bus, uri, bytes, [](auto) {}, silent);
  };
  // No Bluetooth advice: the printer itself says what is wrong.
  EXPECT_EQ(print_raw_cups(RawPrintRoads{paths_, writer}, "GEZHI_USB", ticket(20)).error(),
            "Impressora sem papel. Troque a bobina e tente de novo.");
  EXPECT_TRUE(bus.log->received["28e9:0289"].empty());
  EXPECT_TRUE(queue_enabled("GEZHI_USB"));
}

// Opens a pseudo-terminal pair. The code under test writes to the slave through a link in the dev
// directory, and the test reads the bytes back from the master. The destructor closes both ends.
struct Pty {
  int master = -1, slave = -1;
  std::string slave_path;
  Pty() {
    char name[256];
    EXPECT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    slave_path = name;
  }
  ~Pty() {
    ::close(master);
    ::close(slave);
  }
  // Reads at most 200 times, stopping as soon as `expected` bytes have arrived. What it returns
  // can be shorter.
  std::string read_available(std::size_t expected) const {
    std::string out;
    char buffer[4096];
    for (int i = 0; i < 200 && out.size() < expected; ++i) {
      ssize_t n = ::read(master, buffer, sizeof buffer);
      if (n > 0) out.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
  }
};

TEST_F(CupsdTest, UsbFailureFallsBackToBluetoothSerialPort) {
  add_queue("GEZHI_USB", "usb://GEZHI/micro-printer?serial=0123", "receipt-XP-80.ppd");
  Pty incoming, printer;
  // The Incoming port gets a link too, so the test also checks that it is skipped and only the
  // printer port gets the bytes.
  fs::create_symlink(incoming.slave_path, dev_ / "cu.Bluetooth-Incoming-Port");
  fs::create_symlink(printer.slave_path, dev_ / "cu.BT-Printer");
  // A writer that always fails forces the serial fallback.
  DirectWriter failing = [](const std::string&, std::span<const std::uint8_t>) -> Result<void> {
    return fail("USB pipe stalled");
  };
  CupsPrinterState state;
  auto r = registry(state, failing);
  const auto bytes = ticket(2048);
  printing::CommandArgs args;
  args.set("queue", std::string("GEZHI_USB"));
  args.set("bytes", bytes);
  auto printed = call(r, "cups_print_raw", args);
  ASSERT_TRUE(printed) << printed.error();
  // All 2048 bytes must come out of the printer pty unchanged, and the queue must be enabled
  // again.
  EXPECT_EQ(printer.read_available(bytes.size()), std::string(bytes.begin(), bytes.end()));
  EXPECT_TRUE(queue_enabled("GEZHI_USB"));
  // A print that succeeded through the fallback still stores the queue as preferred. The width is
  // absent because there was no earlier record to copy it from.
  EXPECT_EQ(kPreferredFile.load(), (printing::CupsPreferred{"GEZHI_USB", "GEZHI USB", std::nullopt}));
}

// An exception from the writer becomes an error message that keeps its text, and the queue is
// still enabled again.
TEST_F(CupsdTest, AWriterThatThrowsLeavesTheQueueEnabled) {
  add_queue("GEZHI_USB", "usb://GEZHI/micro-printer?serial=0123", "receipt-XP-80.ppd");
  DirectWriter throwing = [](const std::string&, std::span<const std::uint8_t>) -> Result<void> {
    throw std::runtime_error("libusb gone");
  };
  CupsPrinterState state;
  auto r = registry(state, throwing);
  printing::CommandArgs args;
  args.set("queue", std::string("GEZHI_USB"));
  args.set("bytes", ticket(16));
  auto printed = call(r, "cups_print_raw", args);
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(),
            "Falha na USB direta: libusb gone Recomendado: Loja > Impressão > Bluetooth (conectar) e imprimir por lá.");
  EXPECT_TRUE(queue_enabled("GEZHI_USB"));
}

TEST_F(CupsdTest, AJobTheSchedulerCannotConfirmIsNotPrinted) {
  // Before, a job whose state could not be asked counted as printed, and each
  // question could wait 10 s whatever was left of the limit.
  struct Case {
    const char* label;
    void (*lose)(PrivateCupsd&);
    void (*recover)(PrivateCupsd&);
  };
  // The daemon is either frozen or stopped, while await_printed waits on a held job.
  const Case cases[] = {
      {"stops answering", [](PrivateCupsd& d) { d.pause(); }, [](PrivateCupsd& d) { d.resume(); }},
      {"goes away", [](PrivateCupsd& d) { d.stop(); }, [](PrivateCupsd& d) { d.restart(); }},
  };
  const auto file = home_.root() / "ticket.bin";
  std::ofstream(file, std::ios::binary) << "ticket";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    cupsd_->reset();
    add_queue("Cozinha", "capture:/kitchen", "receipt-XP-80.ppd");
    // Holding jobs keeps the job unfinished, so await_printed has to ask the scheduler.
    cupsd_->hold_jobs("Cozinha");
    auto queued = run("lp", {"-d", "Cozinha", "-o", "raw", file.string()});
    ASSERT_EQ(queued.exit_code, 0) << queued.err;
    const auto job = job_id_from_lp_output(queued.out);
    ASSERT_TRUE(job) << queued.out;
    ASSERT_TRUE(cupsd_->held("Cozinha"));

    c.lose(*cupsd_);
    // The daemon is recovered before any assertion, so a failing case cannot leave the shared
    // daemon down for the next case or the next test.
    auto printed = await_printed("Cozinha", *job, std::chrono::seconds(2));
    c.recover(*cupsd_);
    ASSERT_TRUE(cupsd_->start_error().empty()) << cupsd_->start_error();
    ASSERT_FALSE(printed);
    EXPECT_EQ(printed.error(),
              "O CUPS não respondeu se o ticket saiu na fila 'Cozinha': ele pode não ter sido impresso. Confira a "
              "impressora antes de imprimir de novo.");
  }
}

// Both listings run while the daemon is stopped, and it is restarted before the assertions for the
// same reason as above. Each error is the listing's prefix followed by the shared "not responding"
// text.
TEST_F(CupsdTest, ListingsWithTheSchedulerGoneSayItInPortuguese) {
  // Before, lpinfo's "Bad file descriptor" followed our Portuguese on the printing tab.
  cupsd_->stop();
  auto devices = list_usb_devices_sync(paths_);
  auto queues = list_cups_printers_sync(paths_);
  cupsd_->restart();
  ASSERT_TRUE(cupsd_->start_error().empty()) << cupsd_->start_error();
  const std::string down =
      "o serviço de impressão (CUPS) não está respondendo. Verifique se ele está ativo e tente de novo.";
  ASSERT_FALSE(devices);
  EXPECT_EQ(devices.error(), "Falha ao descobrir dispositivos USB: " + down);
  ASSERT_FALSE(queues);
  EXPECT_EQ(queues.error(), "Falha ao listar impressoras CUPS: " + down);
}

// A held job never finishes. After the 1 s limit, await_printed cancels it and names the limit in
// the message.
TEST_F(CupsdTest, AJobStillUnfinishedAtTheLimitIsCancelled) {
  add_queue("Cozinha", "capture:/kitchen", "receipt-XP-80.ppd");
  cupsd_->hold_jobs("Cozinha");
  const auto file = home_.root() / "ticket.bin";
  std::ofstream(file, std::ios::binary) << "ticket";
  auto queued = run("lp", {"-d", "Cozinha", "-o", "raw", file.string()});
  ASSERT_EQ(queued.exit_code, 0) << queued.err;
  const auto job = job_id_from_lp_output(queued.out);
  ASSERT_TRUE(job) << queued.out;
  auto printed = await_printed("Cozinha", *job, std::chrono::seconds(1));
  ASSERT_FALSE(printed);
  EXPECT_EQ(printed.error(),
            "A fila CUPS 'Cozinha' não imprimiu em 1 s; o trabalho foi cancelado para não sair depois.");
  // An empty lpstat -o shows the cancelled job cannot print later.
  EXPECT_EQ(run("lpstat", {"-o", "Cozinha"}).out, "");
}

}  // namespace
}  // namespace kuvari::printing::cups
