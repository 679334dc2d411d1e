/*
 * Drives the usb_ commands end to end through a CommandCaller. The fixture supplies a temporary
 * home for the settings file, a temporary folder as dev root and a shared fake enumerator.
 * Pseudo-terminals and StatusPrinter peers receive the bytes. App models one process lifetime,
 * with its own SerialPrinterState and commands. restart() replaces it while the settings file
 * stays, so the tests can tell what lives only in memory from what persists. The expected byte
 * sequences show the connect probe, the single status request before a first print, and what each
 * failure leaves unchanged in the connection, the preference and the file.
 */
#include "printing/serial/serial_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "printing/common/settings_file.h"
#include "printing/common/testing/command_caller.h"
#include "printing/common/testing/temp_home.h"
#include "printing/serial/preferred_port_store.h"
#include "printing/serial/testing/fake_port_enumerator.h"
#include "printing/serial/testing/pseudo_terminal.h"
#include "printing/serial/testing/status_printer.h"
#include "printing/serial/testing/temp_dir.h"

namespace kuvari::printing::serial {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;
using testing::StartsWith;
using testing_support::FakePortEnumerator;
using testing_support::kPaperOut;
using testing_support::PseudoTerminal;
using testing_support::StatusPrinter;

// What a printer that never answered receives on its first print.
std::vector<std::uint8_t> asked_then(std::initializer_list<std::uint8_t> ticket) {
  // Starts with the full status request, which a first print sends to a port not yet known to be
  // silent.
  const auto request = printing::full_status_request();
  std::vector<std::uint8_t> bytes(request.begin(), request.end());
  bytes.insert(bytes.end(), ticket);
  return bytes;
}

const std::string kNoPort = "Nenhuma impressora USB conectada. Clique em Conectar na porta desejada.";

// One application lifetime: its own state and commands over a shared data folder.
class App {
 public:
  App(const fs::path& dev_root, std::shared_ptr<FakePortEnumerator> enumerator)
      : commands_(serial_commands(state_, SerialConfig{SerialPaths{dev_root}, LineTiming{}, std::move(enumerator)})) {}

  Result<Json> call(std::string_view name, Json args = Json::object()) { return commands_.call(name, args); }
  // Turns an unexpected success into text, so a mismatch shows the result instead of an empty
  // error.
  std::string error(std::string_view name, Json args = Json::object()) {
    auto result = call(name, std::move(args));
    return result ? "(succeeded: " + result->dump() + ")" : result.error();
  }

 private:
  // Declared before commands_, so the state is built first; serial_commands keeps a pointer to it.
  SerialPrinterState state_;
  kuvari::testing_support::CommandCaller commands_;
};

class SerialCommands : public testing::Test {
 protected:
  // Each App shares the same dev root and enumerator, so only in-memory state differs after a
  // restart.
  std::unique_ptr<App> restart() { return std::make_unique<App>(tmp_.root(), enumerator_); }
  // A missing or unreadable file reads as "(no file)".
  std::string file_text() const { return printing::read_text_file(*preferred_path()).value_or("(no file)"); }
  static Json bytes(std::initializer_list<int> values) { return Json{{"bytes", Json(values)}}; }

  // Members start in declaration order, so the temporary home, the folder and the enumerator all
  // exist before restart() builds app_.
  kuvari::testing_support::TempHome home_;
  testing_support::TempDir tmp_;
  std::shared_ptr<FakePortEnumerator> enumerator_ = std::make_shared<FakePortEnumerator>();
  std::unique_ptr<App> app_ = restart();
  PseudoTerminal printer_;
};

TEST_F(SerialCommands, ConnectProbesStoresAndReportsTheNormalisedWidth) {
  const std::string path = printer_.slave_path();
  // 72 is not an allowed width, so the reply, the file and later carry-over all use 80.
  auto connected = app_->call("usb_connect", {{"path", path}, {"name", "Caixa"}, {"paperWidth", 72}});
  ASSERT_TRUE(connected) << connected.error();
  EXPECT_EQ(connected->dump(), Json({{"path", path}, {"name", "Caixa"}, {"paperWidth", 80}}).dump());
  // The probe is the only byte pair the connect writes.
  EXPECT_EQ(printer_.drain(), (std::vector<std::uint8_t>{0x1B, 0x40}));
  // The saved file is indented JSON in the key order path, name, paperWidth.
  EXPECT_EQ(file_text(), "{\n  \"path\": \"" + path + "\",\n  \"name\": \"Caixa\",\n  \"paperWidth\": 80\n}");
  EXPECT_EQ(app_->call("usb_connection_status")->dump(),
            Json({{"connected", true}, {"path", path}, {"name", "Caixa"}}).dump());

  // Without a width the preferred port's width carries over.
  ASSERT_TRUE(app_->call("usb_connect", {{"path", path}, {"name", "Caixa"}, {"paperWidth", 58}}));
  // With paperWidth null, the 58 kept from the previous connect carries over while the name
  // changes.
  EXPECT_EQ(app_->call("usb_connect", {{"path", path}, {"name", "Cozinha"}, {"paperWidth", nullptr}})->at("paperWidth"),
            58);
  EXPECT_EQ(app_->call("usb_get_preferred")->at("name"), "Cozinha");
}

TEST_F(SerialCommands, ConnectFailuresChangeNothing) {
  const std::string bt = "/dev/cu.Bluetooth-Incoming-Port";
  // Each refusal below must leave the connection unset and no file written, as the checks at the
  // end confirm.
  EXPECT_EQ(app_->error("usb_connect", {{"path", bt}, {"name", "x"}}), bluetooth_port_message(bt));
  EXPECT_EQ(app_->error("usb_connect", {{"path", "/dev/cu.usbserial-gone"}, {"name", "x"}}),
            "A porta /dev/cu.usbserial-gone não está disponível. Conecte o cabo USB (adaptador USB-C ok), ligue a "
            "impressora, atualize a lista e tente de novo. Portas cu.BT-* são Bluetooth.");
  // A path that merely looks like a line printer is refused before any byte is written.
  fs::create_directories(tmp_.root() / "home" / "usb");
  const std::string plain = (tmp_.root() / "home" / "usb" / "lp0").string();
  std::ofstream(plain) << "";
  // The file only looks like a line printer by name; it is a regular file, so connect refuses it
  // before writing.
  EXPECT_EQ(app_->error("usb_connect", {{"path", plain}, {"name", "x"}}), not_a_device_message(plain));
  // Size zero proves the probe was never written.
  EXPECT_EQ(fs::file_size(plain), 0u);

  EXPECT_EQ(app_->call("usb_connection_status")->dump(), R"({"connected":false,"path":null,"name":null})");
  EXPECT_EQ(file_text(), "(no file)");
  EXPECT_EQ(app_->call("usb_get_preferred")->dump(), "null");
}

TEST_F(SerialCommands, ConnectThatCannotSaveKeepsBothSlots) {
  // A directory where the file should be makes every save fail with the OS text.
  fs::create_directories(*preferred_path());  // a folder where the file should be
  auto result = app_->call("usb_connect", {{"path", printer_.slave_path()}, {"name", "x"}});
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Is a directory");
  // The probe goes out before the save is tried, so the printer still sees it.
  EXPECT_EQ(printer_.drain(), (std::vector<std::uint8_t>{0x1B, 0x40}));  // the probe was sent
  // Because the save failed, the connection is not set either.
  EXPECT_EQ(app_->call("usb_connection_status")->at("connected"), false);
  EXPECT_EQ(app_->error("usb_set_preferred", {{"device", {{"path", "/p"}, {"name", "n"}}}}), "Is a directory");
  EXPECT_EQ(app_->call("usb_get_preferred")->dump(), "null");
}

TEST_F(SerialCommands, PrintTargetsArgumentThenConnectedThenPreferred) {
  // No argument, connection or preference gives the fixed message.
  EXPECT_EQ(app_->error("usb_print_raw", bytes({})), kNoPort);
  // A path of spaces is treated as absent.
  EXPECT_EQ(app_->error("usb_print_raw", {{"path", "   "}, {"bytes", {1}}}), kNoPort);

  PseudoTerminal other;
  ASSERT_TRUE(app_->call("usb_set_preferred", {{"device", {{"path", other.slave_path()}, {"name", "Outra"}}}}));
  // An empty ticket is refused, and the drain below shows nothing was written for it.
  EXPECT_EQ(app_->error("usb_print_raw", bytes({})), "Nada para imprimir.");
  ASSERT_TRUE(app_->call("usb_print_raw", bytes({7})));
  EXPECT_EQ(other.drain(), asked_then({7}));  // nobody answers: asked once only

  ASSERT_TRUE(app_->call("usb_connect", {{"path", printer_.slave_path()}, {"name", "Caixa"}}));
  // Discards the connect probe so only print bytes are compared.
  printer_.drain();
  ASSERT_TRUE(app_->call("usb_print_raw", bytes({8, 10, 13})));
  // The newly connected port has not been marked silent yet, so its first print asks too.
  EXPECT_EQ(printer_.drain(), asked_then({8, 10, 13}));

  // An explicit path beats the connection, and the connected printer receives nothing.
  ASSERT_TRUE(app_->call("usb_print_raw", {{"path", other.slave_path()}, {"bytes", {9}}}));
  EXPECT_EQ(other.drain(), (std::vector<std::uint8_t>{9}));
  EXPECT_TRUE(printer_.drain().empty());

  // A missing target at print time gives a different text from connect's.
  EXPECT_THAT(app_->error("usb_print_raw", {{"path", "/dev/cu.usbserial-gone"}, {"bytes", {1}}}),
              StartsWith("A porta /dev/cu.usbserial-gone não existe no momento."));
  // The argument is used as given: a padded path names another file.
  EXPECT_THAT(app_->error("usb_print_raw", {{"path", " " + other.slave_path()}, {"bytes", {1}}}),
              StartsWith("A porta  " + other.slave_path() + " não existe no momento."));
}

TEST_F(SerialCommands, StatusIsAskedAgainOnlyAfterAReconnect) {
  // The printer is built with no answers, so status reads report "silent".
  StatusPrinter printer(std::nullopt);
  ASSERT_TRUE(app_->call("usb_connect", {{"path", printer.path()}, {"name", "Caixa"}}));
  ASSERT_TRUE(app_->call("usb_print_raw", bytes({1})));
  ASSERT_TRUE(app_->call("usb_print_raw", bytes({2})));
  EXPECT_EQ(app_->call("usb_printer_status")->dump(), R"({"status":"silent","paperNearEnd":false})");
  EXPECT_EQ(printer.status_requests(), 4);

  printer.set_answers(kPaperOut);
  // Reconnecting forgets that the port was silent, so the next status read asks again and now sees
  // paper out.
  ASSERT_TRUE(app_->call("usb_connect", {{"path", printer.path()}, {"name", "Caixa"}}));
  EXPECT_EQ(app_->call("usb_printer_status")->dump(), R"({"status":"paper-end","paperNearEnd":false})");
  // Paper out is reported and the ticket is refused; the printed bytes show the two probes and the
  // first two tickets only.
  EXPECT_EQ(app_->error("usb_print_raw", bytes({3})), "Impressora sem papel. Troque a bobina e tente de novo.");
  EXPECT_EQ(printer.printed(), (std::vector<std::uint8_t>{0x1B, 0x40, 1, 2, 0x1B, 0x40}));
  // /dev/null exists but is refused as not a printer port.
  EXPECT_EQ(app_->error("usb_printer_status", {{"path", "/dev/null"}}), not_a_printer_port_message("/dev/null"));
}

TEST_F(SerialCommands, IdleStatusReadStandsAsideWhileAPrintRuns) {
  StatusPrinter printer;
  ASSERT_TRUE(app_->call("usb_connect", {{"path", printer.path()}, {"name", "Caixa"}}));
  std::thread print([&] { EXPECT_TRUE(app_->call("usb_print_raw", bytes({1}))); });
  // 50 ms falls inside the writer's 200 ms wait, so the print still holds the shared lock when
  // status is asked.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));  // inside the 200 ms before the bytes
  EXPECT_EQ(app_->error("usb_printer_status"), "A impressora está imprimindo agora.");
  print.join();
  // After the print ends the exclusive lock is free and the read succeeds.
  EXPECT_EQ(app_->call("usb_printer_status")->dump(), R"({"status":"ok","paperNearEnd":false})");
  EXPECT_EQ(printer.printed(), (std::vector<std::uint8_t>{0x1B, 0x40, 1}));
}

TEST_F(SerialCommands, PreferredPortSurvivesARestartOnlyThroughTheFile) {
  ASSERT_TRUE(app_->call("usb_connect", {{"path", printer_.slave_path()}, {"name", "Caixa"}, {"paperWidth", 58}}));
  printer_.drain();

  app_ = restart();
  // A restart loses the connection; only the file carries the preference.
  EXPECT_EQ(app_->call("usb_connection_status")->at("connected"), false);
  // The fresh store has not read the file, so the print finds no target.
  EXPECT_EQ(app_->error("usb_print_raw", bytes({1})), kNoPort);  // the file is not consulted here
  EXPECT_EQ(app_->call("usb_get_preferred")->dump(),
            Json({{"path", printer_.slave_path()}, {"name", "Caixa"}, {"paperWidth", 58}}).dump());
  // usb_get_preferred loaded the record, so the same print now reaches the saved port.
  ASSERT_TRUE(app_->call("usb_print_raw", bytes({1})));
  EXPECT_EQ(printer_.drain(), asked_then({1}));
}

TEST_F(SerialCommands, DisconnectForgetsTheConnectionNotThePreference) {
  ASSERT_TRUE(app_->call("usb_connect", {{"path", printer_.slave_path()}, {"name", "Caixa"}}));
  // Disconnect answers null and clears only the connection.
  EXPECT_EQ(app_->call("usb_disconnect")->dump(), "null");
  EXPECT_EQ(app_->call("usb_connection_status")->dump(), R"({"connected":false,"path":null,"name":null})");
  EXPECT_EQ(app_->call("usb_get_preferred")->at("path"), printer_.slave_path());
}

TEST_F(SerialCommands, SetPreferredStoresAsGivenAndNullDeletes) {
  ASSERT_TRUE(
      app_->call("usb_set_preferred", {{"device", {{"path", "/dev/cu.x"}, {"name", "X"}, {"paperWidth", 72}}}}));
  EXPECT_EQ(file_text(), "{\n  \"path\": \"/dev/cu.x\",\n  \"name\": \"X\",\n  \"paperWidth\": 72\n}");
  // Unknown keys are dropped and an absent width is not written.
  ASSERT_TRUE(app_->call("usb_set_preferred", {{"device", {{"path", "/dev/cu.y"}, {"name", "Y"}, {"extra", 1}}}}));
  EXPECT_EQ(file_text(), "{\n  \"path\": \"/dev/cu.y\",\n  \"name\": \"Y\"\n}");
  EXPECT_EQ(app_->call("usb_get_preferred")->dump(), R"({"path":"/dev/cu.y","name":"Y"})");

  // A null device removes the file.
  EXPECT_EQ(app_->call("usb_set_preferred", {{"device", nullptr}})->dump(), "null");
  EXPECT_EQ(file_text(), "(no file)");
  EXPECT_EQ(app_->call("usb_get_preferred")->dump(), "null");
  ASSERT_TRUE(app_->call("usb_set_preferred", {{"device", {{"path", "/dev/cu.z"}, {"name", "Z"}}}}));
  // A missing device key acts as null.
  EXPECT_EQ(app_->call("usb_set_preferred")->dump(), "null");  // no key: same as null
  EXPECT_EQ(file_text(), "(no file)");
}

TEST_F(SerialCommands, UnreadableFileIsRetriedOnTheNextGet) {
  // Empty text, broken JSON, a record without a path and a width outside the byte range all read
  // as no preference.
  for (const char* content : {"", "{", R"({"name":"sem caminho"})", R"({"path":"/p","name":"n","paperWidth":300})"}) {
    std::ofstream(*preferred_path(), std::ios::binary) << content;
    EXPECT_EQ(app_->call("usb_get_preferred")->dump(), "null") << content;
  }
  // A null width and extra keys are accepted and left out of the answer.
  std::ofstream(*preferred_path(), std::ios::binary) << R"({"path":"/p","name":"n","paperWidth":null,"x":[]})";
  EXPECT_EQ(app_->call("usb_get_preferred")->dump(), R"({"path":"/p","name":"n"})");
  std::ofstream(*preferred_path(), std::ios::binary) << R"({"path":"/q","name":"m"})";
  // Once a record is loaded, later edits to the file are not seen.
  EXPECT_EQ(app_->call("usb_get_preferred")->dump(), R"({"path":"/p","name":"n"})");  // loaded once
}

TEST_F(SerialCommands, ListPortsAsTheCommandAnswers) {
  fs::create_directories(tmp_.root() / "usb");
  std::ofstream(tmp_.root() / "usb" / "lp1") << "";
  // The modem file is in the folder and is also enumerated; deduplication keeps the folder pass's
  // type.
  std::ofstream(tmp_.root() / "cu.usbmodem14101") << "";
  const std::string lp1 = (tmp_.root() / "usb" / "lp1").string();
  const std::string modem = (tmp_.root() / "cu.usbmodem14101").string();
  enumerator_->set(std::vector<EnumeratedPort>{{.path = modem, .transport = PortTransport::usb}});
  EXPECT_EQ(
      app_->call("usb_list_ports")->dump(),
      Json::array(
          {{{"path", lp1}, {"name", "Impressora USB (" + lp1 + ")"}, {"portType", "USB LP"}},
           {{"path", modem}, {"name", "USB modem/serial (cu.usbmodem14101)"}, {"portType", "USB serial (macOS)"}}})
          .dump());
  // The fake's failure text reaches the caller unchanged.
  enumerator_->set(fail("Falha na enumeração"));
  EXPECT_EQ(app_->error("usb_list_ports"), "Falha na enumeração");
}

TEST_F(SerialCommands, DeviceStringsReachTheListAsValidText) {
  std::ofstream(tmp_.root() / "ttyS7") << "";
  const std::string path = (tmp_.root() / "ttyS7").string();
  struct Case {
    const char* label;
    std::string product;
    std::string shown;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"cut inside a character", "Gaveta T\xC3", "Gaveta T\uFFFD"},
           {"cut four-byte sequence", "Caixa \xF0\x9F\x96", "Caixa \uFFFD"},
           {"lone continuation byte", "Cozinha \x80 1", "Cozinha \uFFFD 1"},
           {"overlong slash",
            "A\xC0\xAF"
            "B",
            "A\uFFFD\uFFFDB"},
           {"valid accents stay", "Balcão", "Balcão"},
       }) {
    // Manufacturer and serial number are also invalid text; the expected label shows the
    // manufacturer repaired with U+FFFD.
    enumerator_->set(
        std::vector<EnumeratedPort>{{path, PortTransport::usb, 0x0416, 0x5011, "\xFF", "Acme \xE2\x82", c.product}});
    auto listed = app_->call("usb_list_ports");
    ASSERT_TRUE(listed) << c.label << ": " << listed.error();
    // In each case the bad bytes are replaced with U+FFFD in both the name and the label, as the
    // case label describes.
    EXPECT_EQ(listed->dump(),
              Json::array({{{"path", path}, {"name", c.shown}, {"portType", "USB · Acme \uFFFD " + c.shown}}}).dump())
        << c.label;
  }
  // A path that is not text could not be given back to us: left out.
  std::ofstream(path + "\xFF") << "";
  // The path is not valid UTF-8, so the port is dropped and the list is empty.
  enumerator_->set(std::vector<EnumeratedPort>{{.path = path + "\xFF", .transport = PortTransport::usb}});
  EXPECT_EQ(app_->call("usb_list_ports")->dump(), "[]");
}

}  // namespace
}  // namespace kuvari::printing::serial
