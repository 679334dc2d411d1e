// The commands through the dispatcher, over the simulated adapter that
// the app uses on this machine, described by a file in the data folder.
#include "printing/bluetooth/bluetooth_commands.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "printing/bluetooth/platform/platform_layer.h"
#include "printing/bluetooth/platform/simulation_config.h"
#include "printing/bluetooth/preferred_printer_store.h"
#include "printing/common/data_dir.h"
#include "printing/common/settings_file.h"
#include "printing/common/testing/command_caller.h"
#include "printing/common/testing/temp_home.h"

namespace kuvari::printing::bluetooth {
namespace {

namespace fs = std::filesystem;

// The simulated adapter's world: devices that differ in pairing, discoverability, connectability,
// open RFCOMM channels and output target. Outputs are file names resolved in the data folder.
// jammed-dir is created as a folder, so writes to it fail.
constexpr const char* kSimulation = R"({
  "powered": true,
  "devices": [
    {"address": "00:11:22:33:44:55", "name": "InnerPrinter", "paired": false,
     "services": [{"name": "Serial Port", "uuids": ["0x1101"], "channel": 6}],
     "openChannels": [6], "output": "inner-printer.bin"},
    {"address": "AA:BB:CC:DD:EE:01", "name": "Headset", "paired": true,
     "services": [{"name": "Headset", "uuids": ["0x1108"], "channel": 2}]},
    {"address": "AA:BB:CC:DD:EE:02", "name": null},
    {"address": "AA:BB:CC:DD:EE:03", "name": "Hidden printer", "discoverable": false, "acceptsPairing": false,
     "openChannels": [1]},
    {"address": "AA:BB:CC:DD:EE:04", "name": "Printer switched off", "connectable": false},
    {"address": "AA:BB:CC:DD:EE:05", "name": "Printer without SPP", "paired": true, "openChannels": [9]},
    {"address": "AA:BB:CC:DD:EE:06", "name": "Jammed printer", "paired": true, "openChannels": [1],
     "output": "jammed-dir"}
  ]
})";

// Timings are in seconds, so 0.005 is five milliseconds. Short waits keep failing connections,
// such as channels tried one after another, from slowing the tests.
platform::Timings short_timings() {
  platform::Timings t;
  t.slice = platform::Seconds(0.005);
  t.worker_slice = platform::Seconds(0.05);
  t.baseband_wait = t.sdp_wait = t.rfcomm_open_wait = platform::Seconds(0.1);
  return t;
}

class BluetoothCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    // The data folder comes from the temporary home. jammed-dir must already be a folder before
    // any print targets it.
    data_dir_ = *printing::per_user_data_dir();
    fs::create_directories(data_dir_ / "jammed-dir");
  }
  // Reinstalling the default framework after each test rebuilds the adapter from whatever file is
  // present at that moment.
  void TearDown() override { platform::install_framework(platform::make_default_framework(), short_timings()); }

  // The adapter the app would build at start-up, reading the file in the data folder.
  void start_adapter(const std::string& simulation) {
    // An empty text writes no file, so the adapter starts as if none existed.
    if (!simulation.empty()) write_simulation(simulation);
    platform::install_framework(platform::make_default_framework(), short_timings());
  }
  void write_simulation(const std::string& text) {
    // Truncation replaces the whole file. Tests rewrite it mid-test to change what the running
    // adapter sees.
    std::ofstream(data_dir_ / platform::kSimulationFileName, std::ios::binary | std::ios::trunc) << text;
  }

  Result<Json> call(const char* name, const Json& args = Json::object()) { return commands_.call(name, args); }
  // error and ok each turn the unexpected outcome into a marked string, so a failed expectation
  // prints what actually came back.
  std::string error(const char* name, const Json& args = Json::object()) {
    auto result = call(name, args);
    return result ? "<ok: " + result->dump() + ">" : result.error();
  }
  std::string ok(const char* name, const Json& args = Json::object()) {
    auto result = call(name, args);
    return result ? result->dump() : "<error: " + result.error() + ">";
  }
  // Ids come in listing order; a failed listing yields an empty list.
  std::vector<std::string> listed_ids() {
    std::vector<std::string> ids;
    if (auto list = call("bt_list_devices")) {
      for (const auto& device : *list) ids.push_back(device["id"]);
    }
    return ids;
  }
  // <missing> marks an output file that was never created, meaning no byte reached it.
  std::string output(const char* name) { return printing::read_text_file(data_dir_ / name).value_or("<missing>"); }

  // Declaration order matters. The temporary home exists before SetUp reads the data folder, and
  // state_ is constructed before commands_ binds to it.
  testing_support::TempHome home_;
  fs::path data_dir_;
  BluetoothPrinterState state_;
  testing_support::CommandCaller commands_{bluetooth_commands(state_)};
};

TEST_F(BluetoothCommands, ScanListPairConnectPrintDisconnect) {
  start_adapter(kSimulation);
  // Before any scan, only the three paired devices are listed.
  EXPECT_EQ(ok("bt_adapter_status"), R"({"powered":true,"name":"Linux Bluetooth","platform":"linux"})");
  EXPECT_THAT(listed_ids(), ::testing::ElementsAre("aa-bb-cc-dd-ee-06", "aa-bb-cc-dd-ee-05", "aa-bb-cc-dd-ee-01"));

  EXPECT_EQ(ok("bt_scan_start"), "null");
  // Found devices arrive asynchronously, as from a real inquiry.
  auto list = call("bt_list_devices");
  // Polls up to 400 times, 5 ms apart, for about two seconds, until six devices have arrived; the
  // one marked not discoverable never shows.
  for (int i = 0; i < 400 && list && list->size() < 6; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    list = call("bt_list_devices");
  }
  EXPECT_EQ(ok("bt_scan_stop"), "null");
  ASSERT_TRUE(list);
  // The first entry is the unpaired InnerPrinter found by the scan, reachable and recognised as
  // likely thermal.
  EXPECT_EQ((*list)[0].dump(),
            R"({"id":"00-11-22-33-44-55","name":"InnerPrinter","paired":false,"connected":false,"rssi":null,)"
            R"("reachable":true,"isLikelyThermal":true,"score":25})");
  EXPECT_THAT(listed_ids(), ::testing::ElementsAre("00-11-22-33-44-55", "aa-bb-cc-dd-ee-06", "aa-bb-cc-dd-ee-04",
                                                   "aa-bb-cc-dd-ee-05", "aa-bb-cc-dd-ee-02", "aa-bb-cc-dd-ee-01"));
  EXPECT_EQ((*list)[4]["name"], "aa-bb-cc-dd-ee-02");  // unknown name: the address

  // Ids are accepted with colons or dashes and in either case; listings give them in lowercase
  // with dashes.
  EXPECT_EQ(ok("bt_pair", {{"deviceId", "00:11:22:33:44:55"}}), "null");
  EXPECT_EQ(call("bt_list_devices")->at(0)["paired"], true);

  EXPECT_EQ(ok("bt_connect", {{"deviceId", "00:11:22:33:44:55"}}), "null");
  EXPECT_EQ(ok("bt_connection_status"),
            R"({"connected":true,"deviceId":"00-11-22-33-44-55","deviceName":"InnerPrinter"})");
  EXPECT_EQ(call("bt_list_devices")->at(0)["connected"], true);

  // Bytes 0 and 255 check that the whole byte range passes through unchanged.
  const Json ticket = Json::array({27, 64, 0, 10, 255, 0x1D, 0x56, 0x00});
  EXPECT_EQ(ok("bt_print_raw", {{"bytes", ticket}}), "null");
  EXPECT_EQ(ok("bt_print_raw", {{"bytes", Json::array({65, 10})}}), "null");
  // Both prints land in the same output file, in the order sent.
  EXPECT_EQ(output("inner-printer.bin"), std::string("\x1b\x40\x00\x0a\xff\x1d\x56\x00", 8) + "A\n");
  EXPECT_EQ(error("bt_print_raw", {{"bytes", Json::array()}}), "Not connected to a Bluetooth printer");

  EXPECT_EQ(ok("bt_disconnect"), "null");
  EXPECT_EQ(ok("bt_connection_status"), R"({"connected":false,"deviceId":null,"deviceName":null})");
  EXPECT_EQ(error("bt_print_raw", {{"bytes", ticket}}), "Not connected to a Bluetooth printer");
  EXPECT_EQ(call("bt_list_devices")->at(0)["connected"], false);
  // Disconnecting when already disconnected still returns null.
  EXPECT_EQ(ok("bt_disconnect"), "null");
}

TEST_F(BluetoothCommands, LargeTicketArrivesWholeAndInOrder) {
  start_adapter(kSimulation);
  ASSERT_EQ(ok("bt_connect", {{"deviceId", "00-11-22-33-44-55"}}), "null");
  Json bytes = Json::array();
  std::string expected;
  // 5000 bytes cycling through 0..255 expose any lost, repeated or reordered chunk in a ticket
  // longer than one write.
  for (int i = 0; i < 5000; ++i) {
    bytes.push_back(i % 256);
    expected.push_back(static_cast<char>(i % 256));
  }
  EXPECT_EQ(ok("bt_print_raw", {{"bytes", bytes}}), "null");
  EXPECT_EQ(output("inner-printer.bin"), expected);
}

TEST_F(BluetoothCommands, ConnectAndPairErrors) {
  start_adapter(kSimulation);
  const std::string rfcomm =
      "Falha ao abrir canal RFCOMM/SPP. Confirme que a impressora está pareada em Ajustes > Bluetooth, ligada e "
      "próxima. Se o macOS mostrar um dispositivo serial (cu.Bluetooth-Incoming-Port / tty.*), remova e pareie de "
      "novo; depois tente Conectar outra vez.";
  const std::string pairing = "Pairing requires System Settings on this platform: ";
  struct Case {
    const char* command;
    std::string device_id;
    std::string message;
  };
  const std::vector<Case> cases{
      {"bt_connect", "11:22:33:44:55:66", "Device not found"},
      {"bt_connect", "", "Device not found"},
      {"bt_connect", std::string("00:11:22:33:44:55\0x", 19), "Endereço Bluetooth inválido."},
      {"bt_connect", "aa:bb:cc:dd:ee:04",
       "Falha ao abrir conexão com o dispositivo. Confirme que está ligado e pareado."},
      {"bt_connect", "aa:bb:cc:dd:ee:05", rfcomm},  // channels 1, 2, 3 tried; only 9 answers
      {"bt_pair", std::string("x\0", 2), "Endereço Bluetooth inválido."},
      {"bt_pair", "11:22:33:44:55:66",
       pairing + "Não foi possível parear pelo app. Pareie a impressora em Ajustes do Sistema > Bluetooth."},
      {"bt_pair", "aa:bb:cc:dd:ee:04",
       pairing + "Não foi possível parear pelo app. Pareie a impressora em Ajustes do Sistema > Bluetooth."},
      {"bt_pair", "aa:bb:cc:dd:ee:03",
       pairing + "No macOS, conclua o pareamento em Ajustes do Sistema > Bluetooth e tente Conectar."},
  };
  // The command name and id are printed with a failure so a broken case can be found in the table.
  for (const auto& c : cases) {
    EXPECT_EQ(error(c.command, {{"deviceId", c.device_id}}), c.message) << c.command << " " << c.device_id;
  }
  // None of the failed attempts leaves a connection behind.
  EXPECT_EQ(ok("bt_connection_status"), R"({"connected":false,"deviceId":null,"deviceName":null})");
}

TEST_F(BluetoothCommands, ConnectedDeviceMissingFromTheListingHasNoName) {
  start_adapter(kSimulation);
  EXPECT_EQ(ok("bt_connect", {{"deviceId", "AA-BB-CC-DD-EE-03"}}), "null");  // not paired, never scanned
  // The connection works, but the name is null because the device never appeared in a listing.
  EXPECT_EQ(ok("bt_connection_status"), R"({"connected":true,"deviceId":"aa-bb-cc-dd-ee-03","deviceName":null})");
}

TEST_F(BluetoothCommands, WriteFailureIsReported) {
  start_adapter(kSimulation);
  // This device's output is the folder made in SetUp, so the write fails.
  ASSERT_EQ(ok("bt_connect", {{"deviceId", "aa:bb:cc:dd:ee:06"}}), "null");
  EXPECT_EQ(error("bt_print_raw", {{"bytes", Json::array({1})}}), "Falha ao enviar bytes para a impressora Bluetooth.");
}

TEST_F(BluetoothCommands, PrinterTurnedOffClosesTheConnectionFromTheFarEnd) {
  start_adapter(kSimulation);
  ASSERT_EQ(ok("bt_connect", {{"deviceId", "00:11:22:33:44:55"}}), "null");
  std::string changed = kSimulation;
  // 19 is the length of the replaced text. Swapping the open channel for connectable false in the
  // file simulates the printer losing power.
  changed.replace(changed.find("\"openChannels\": [6]"), 19, "\"connectable\": false");
  write_simulation(changed);
  // A status query alone notices that the far end closed, and no byte reaches the output.
  EXPECT_EQ(ok("bt_connection_status"), R"({"connected":false,"deviceId":null,"deviceName":null})");
  EXPECT_EQ(error("bt_print_raw", {{"bytes", Json::array({1})}}), "Not connected to a Bluetooth printer");
  EXPECT_EQ(output("inner-printer.bin"), "<missing>");
}

TEST_F(BluetoothCommands, PairingMadeInTheAppSurvivesAReloadOfTheFile) {
  start_adapter(kSimulation);
  ASSERT_EQ(ok("bt_pair", {{"deviceId", "00:11:22:33:44:55"}}), "null");
  // The trailing newline makes the file differ, so the adapter reloads it; the pairing made
  // through the app is kept.
  write_simulation(std::string(kSimulation) + "\n");
  EXPECT_EQ(listed_ids().front(), "00-11-22-33-44-55");  // listed as paired without a scan
}

TEST_F(BluetoothCommands, NoFileOrAdapterOffMeansNoBluetooth) {
  // With no file at all, the adapter reads as off, lists nothing and finds no device.
  start_adapter("");
  EXPECT_EQ(ok("bt_adapter_status"), R"({"powered":false,"name":"Linux Bluetooth","platform":"linux"})");
  EXPECT_EQ(ok("bt_list_devices"), "[]");
  EXPECT_EQ(error("bt_scan_start"), "Não foi possível iniciar o scan Bluetooth. Verifique permissões do app.");
  EXPECT_EQ(error("bt_connect", {{"deviceId", "00:11:22:33:44:55"}}), "Device not found");

  // Powered off with one paired device: it stays listed, but scanning and connecting fail.
  start_adapter(R"({"powered": false, "devices": [{"address": "00:11:22:33:44:55", "paired": true}]})");
  EXPECT_EQ(call("bt_adapter_status")->at("powered"), false);
  EXPECT_EQ(error("bt_scan_start"), "Não foi possível iniciar o scan Bluetooth. Verifique permissões do app.");
  EXPECT_EQ(call("bt_list_devices")->size(), 1u);  // paired devices are known while off
  EXPECT_EQ(error("bt_connect", {{"deviceId", "00:11:22:33:44:55"}}),
            "Falha ao abrir conexão com o dispositivo. Confirme que está ligado e pareado.");

  start_adapter(R"({"powered": true, "devices": [{"address": "not an address"}]})");  // invalid: no adapter
  EXPECT_EQ(call("bt_adapter_status")->at("powered"), false);
}

// One paired printer whose status the file sets; `paperLeft` makes it run out of paper while printing.
std::string printer_reporting(std::string_view status, std::string_view extra = "") {
  // Doubled braces escape fmt's placeholders. extra is spliced in after status, inside the device
  // object.
  return fmt::format(
      R"({{"devices": [{{"address": "00:11:22:33:44:55", "name": "InnerPrinter", "paired": true,
           "openChannels": [1], "output": "inner-printer.bin", "status": "{}"{}}}]}})",
      status, extra);
}

TEST_F(BluetoothCommands, PrinterStatusIsAskedAroundEachTicket) {
  const std::string ticket = "Pedido 7\n";
  const Json ticket_bytes = Json::array({'P', 'e', 'd', 'i', 'd', 'o', ' ', '7', '\n'});
  struct Case {
    const char* what;
    std::string simulation;
    std::string print_error;  // empty: printed
    std::string on_paper;
    std::string status_after;
  };
  const std::vector<Case> cases{
      {"ready", printer_reporting("ok"), "", ticket, R"({"status":"ok","paperNearEnd":false})"},
      {"paper near its end: a warning only", printer_reporting("paper-near-end"), "", ticket,
       R"({"status":"ok","paperNearEnd":true})"},
      {"no paper", printer_reporting("paper-end"), "Impressora sem papel. Troque a bobina e tente de novo.",
       "<missing>", R"({"status":"paper-end","paperNearEnd":false})"},
      {"cover open", printer_reporting("cover-open"), "Tampa da impressora aberta. Feche a tampa e tente de novo.",
       "<missing>", R"({"status":"cover-open","paperNearEnd":false})"},
      {"paper runs out during the ticket", printer_reporting("ok", R"(, "paperLeft": 4)"),
       "O papel acabou durante a impressão. Troque a bobina e imprima de novo.", ticket,
       R"({"status":"paper-end","paperNearEnd":false})"},
      {"never answers", printer_reporting("silent"), "", ticket, R"({"status":"silent","paperNearEnd":false})"},
  };
  // Each case removes the output and restarts the adapter from its own file, so nothing carries
  // over between cases.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(data_dir_ / "inner-printer.bin");
    start_adapter(c.simulation);
    ASSERT_EQ(ok("bt_connect", {{"deviceId", "00:11:22:33:44:55"}}), "null");
    // An empty expected error means the ticket should print.
    if (c.print_error.empty()) {
      EXPECT_EQ(ok("bt_print_raw", {{"bytes", ticket_bytes}}), "null");
    } else {
      EXPECT_EQ(error("bt_print_raw", {{"bytes", ticket_bytes}}), c.print_error);
    }
    EXPECT_EQ(output("inner-printer.bin"), c.on_paper) << "status requests never reach the paper";
    // The status read after the ticket shows what the printer reported, including paperNearEnd as
    // a warning that does not stop printing.
    EXPECT_EQ(ok("bt_printer_status"), c.status_after);
  }
}

TEST_F(BluetoothCommands, SilentPrinterIsNotAskedAgainUntilConnectedAgain) {
  const Json ticket = Json::array({'A', '\n'});
  start_adapter(printer_reporting("silent"));
  ASSERT_EQ(ok("bt_connect", {{"deviceId", "00-11-22-33-44-55"}}), "null");
  EXPECT_EQ(ok("bt_print_raw", {{"bytes", ticket}}), "null");

  // Were it asked now, it would refuse: it is not asked.
  write_simulation(printer_reporting("paper-end"));
  // The file now reports no paper, yet the ticket prints, because the silent printer is not
  // queried.
  EXPECT_EQ(ok("bt_print_raw", {{"bytes", ticket}}), "null");
  EXPECT_EQ(output("inner-printer.bin"), "A\nA\n");
  EXPECT_EQ(ok("bt_printer_status"), R"({"status":"silent","paperNearEnd":false})");

  // Connected again (another spelling of its address): asked again.
  ASSERT_EQ(ok("bt_connect", {{"deviceId", "00:11:22:33:44:55"}}), "null");
  // The new connection cleared the silent mark, so the paper-end answer now blocks the ticket.
  EXPECT_EQ(error("bt_print_raw", {{"bytes", ticket}}), "Impressora sem papel. Troque a bobina e tente de novo.");
  EXPECT_EQ(ok("bt_printer_status"), R"({"status":"paper-end","paperNearEnd":false})");

  // New paper: the next ticket prints without reconnecting.
  write_simulation(printer_reporting("ok"));
  EXPECT_EQ(ok("bt_print_raw", {{"bytes", ticket}}), "null");
  EXPECT_EQ(output("inner-printer.bin"), "A\nA\nA\n");

  EXPECT_EQ(ok("bt_disconnect"), "null");
  // Once disconnected, the status command fails instead of repeating the last reading.
  EXPECT_EQ(error("bt_printer_status"), "Not connected to a Bluetooth printer");
}

TEST_F(BluetoothCommands, PreferredPrinterRoundTrip) {
  // The preference is kept in a file of its own, written as indented JSON.
  const fs::path file = *preferred_path();
  EXPECT_EQ(ok("bt_get_preferred"), "null");
  EXPECT_EQ(
      ok("bt_set_preferred", {{"device", {{"id", "00-11-22-33-44-55"}, {"name", "InnerPrinter"}, {"paperWidth", 58}}}}),
      "null");
  EXPECT_EQ(*printing::read_text_file(file),
            "{\n  \"id\": \"00-11-22-33-44-55\",\n  \"name\": \"InnerPrinter\",\n  \"paperWidth\": 58\n}");
  EXPECT_EQ(ok("bt_get_preferred"), R"({"id":"00-11-22-33-44-55","name":"InnerPrinter","paperWidth":58})");

  fs::remove(file);  // by hand: memory still holds it
  EXPECT_EQ(ok("bt_get_preferred"), R"({"id":"00-11-22-33-44-55","name":"InnerPrinter","paperWidth":58})");

  // paperWidth is optional and is left out of the file when absent.
  EXPECT_EQ(ok("bt_set_preferred", {{"device", {{"id", "x"}, {"name", "Sem largura"}}}}), "null");
  EXPECT_EQ(*printing::read_text_file(file), "{\n  \"id\": \"x\",\n  \"name\": \"Sem largura\"\n}");

  // A null device deletes the file and clears the copy in memory.
  EXPECT_EQ(ok("bt_set_preferred", {{"device", nullptr}}), "null");
  EXPECT_FALSE(fs::exists(file));
  EXPECT_EQ(ok("bt_get_preferred"), "null");
  EXPECT_EQ(ok("bt_set_preferred"), "null");  // absent key: no preference either
}

TEST_F(BluetoothCommands, PreferredFileReadLeniently) {
  const fs::path file = *preferred_path();
  // Broken JSON, a missing name, a width of 300, the wrong shape and an empty file each read as no
  // preference. A fresh state for each one forces a read from disk.
  for (const char* content : {"{", R"({"id":"a"})", R"({"id":"a","name":"b","paperWidth":300})", R"([1])", ""}) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << content;
    BluetoothPrinterState fresh;
    const testing_support::CommandCaller fresh_commands(bluetooth_commands(fresh));
    EXPECT_EQ(fresh_commands.call("bt_get_preferred")->dump(), "null") << content;
  }
  std::ofstream(file, std::ios::binary | std::ios::trunc) << R"({"id":"a","name":"b","extra":true})";
  // Unknown keys are dropped instead of failing the read.
  EXPECT_EQ(ok("bt_get_preferred"), R"({"id":"a","name":"b"})");
  std::ofstream(file, std::ios::binary | std::ios::trunc) << "{";
  // A broken file does not stop a new preference from being written over it.
  EXPECT_EQ(ok("bt_set_preferred", {{"device", {{"id", "c"}, {"name", "d"}}}}), "null");
  EXPECT_EQ(*printing::read_text_file(file), "{\n  \"id\": \"c\",\n  \"name\": \"d\"\n}");
}

TEST_F(BluetoothCommands, FailedPreferredWriteKeepsTheCopyInMemory) {
  const fs::path file = *preferred_path();
  ASSERT_EQ(ok("bt_set_preferred", {{"device", {{"id", "a"}, {"name", "A"}}}}), "null");
  fs::remove(file);
  fs::create_directory(file);  // the write cannot replace a folder
  // The write's own error text comes back, and the earlier preference stays in memory.
  EXPECT_EQ(error("bt_set_preferred", {{"device", {{"id", "b"}, {"name", "B"}}}}), "Is a directory");
  EXPECT_EQ(ok("bt_get_preferred"), R"({"id":"a","name":"A"})");
}

TEST(SimulationConfig, ReportsWhatIsWrong) {
  struct Case {
    const char* text;
    const char* reason;
  };
  for (auto [text, reason] : std::initializer_list<Case>{
           {R"({"devices": [{"address": "00:11:22:33:44"}]})",
            "devices[0]: `address`: \"00:11:22:33:44\" is not a Bluetooth address like 00:11:22:33:44:55"},
           {R"({"devices": [{"name": "x"}]})", "devices[0]: missing field `address`"},
           {R"({"devices": [{"address": "00:11:22:33:44:55"}, {"address": "00-11-22-33-44-55"}]})",
            "devices[1]: address 00-11-22-33-44-55 listed twice"},
           {R"({"devices": [{"address": "00:11:22:33:44:55", "openChannels": [0]}]})",
            "devices[0]: `openChannels`: RFCOMM channel 0 outside 1..30"},
           {R"({"devices": [{"address": "00:11:22:33:44:55", "services": [{"uuids": ["serial"]}]}]})",
            "devices[0]: `services`: `uuids`: \"serial\" is not a UUID like 0x1101"},
           {R"({"devices": [{"address": "00:11:22:33:44:55", "status": "jammed"}]})",
            "devices[0]: `status`: \"jammed\" is not one of ok, paper-near-end, paper-end, cover-open, silent"},
           {R"({"devices": [{"address": "00:11:22:33:44:55", "paperLeft": -1}]})",
            "devices[0]: `paperLeft`: invalid type: integer `-1`, expected a byte count"},
           {R"({"powered": "yes"})", "`powered`: invalid type: string \"yes\", expected a boolean"},
           {R"({"devices": {}})", "`devices`: invalid type: map, expected a sequence"},
       }) {
    // Each rejection names the device index and the field at fault.
    auto parsed = platform::parse_simulation_config(text, "/data");
    ASSERT_FALSE(parsed) << text;
    EXPECT_EQ(parsed.error(), reason);
  }
  // Addresses are normalised to lowercase with dashes. Relative outputs resolve under the given
  // data folder, and absolute ones are kept as written.
  auto parsed = platform::parse_simulation_config(
      R"({"devices": [{"address": "0A:1b:22:33:44:55", "output": "out.bin"}, {"address": "00:00:00:00:00:01", "output": "/tmp/x"}]})",
      "/data");
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_TRUE(parsed->powered);
  EXPECT_EQ(parsed->devices[0].address, "0a-1b-22-33-44-55");
  EXPECT_EQ(parsed->devices[0].output, fs::path("/data/out.bin"));
  EXPECT_EQ(parsed->devices[1].output, fs::path("/tmp/x"));
  // Unset flags take their defaults: discoverable true, paired false, and powered true for the
  // adapter.
  EXPECT_TRUE(parsed->devices[0].discoverable);
  EXPECT_FALSE(parsed->devices[0].paired);
}

}  // namespace
}  // namespace kuvari::printing::bluetooth
