// The direct USB writer over an in-memory bus: matching, endpoint choice,
// chunking, stall recovery, the three attempts and the release of every handle.
#include "printing/cups/usb_direct/direct_writer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "printing/common/permission_hint.h"
#include "printing/cups/usb_direct/testing/fake_usb_bus.h"

namespace kuvari::printing::cups::usb_direct {
namespace {

using testing::BulkOutcome;
using testing::FakeBus;
using testing::printer;

// Shared ending of the message a write returns after three failed attempts. The tests build the
// full text as a fixed prefix, then libusb's text for the last error, then this tail, so any
// change to that wording has to be made here too.
const std::string kStallTail =
    "). Neste Mac a GEZHI/micro-printer costuma falhar na classe USB Printer (bidirecional): o driver Apple lê status, "
    "dá stall e não envia dados. Use Loja > Impressão > Bluetooth (RFCOMM) — é o caminho confiável. Com USB: desligue "
    "o "
    "Bluetooth da impressora, desconecte o cabo 5s e tente de novo.";

// Byte i is i modulo 256, so a reordered, duplicated or dropped chunk shows up when received bytes
// are compared. For example, bytes_of(3) is {0, 1, 2}, and bytes_of(300) wraps back to 0 at index
// 256.
std::vector<std::uint8_t> bytes_of(std::size_t n) {
  std::vector<std::uint8_t> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(i);
  return out;
}

// Every path through a write, failing ones included, must close its handles, release its claims
// and drop its device references, bringing all three of the fake bus's counters back to zero.
void expect_all_released(const FakeBus& bus) {
  EXPECT_EQ(bus.log->open_handles, 0);
  EXPECT_EQ(bus.log->claimed, 0);
  EXPECT_EQ(bus.log->device_refs, 0);
}

// Keeps one fake bus, the requested sleeps and the silent-printer memory together, so several
// writes on one instance share that state. The sleeper only records durations, so tests never wait
// and can assert the back-off sequence.
struct Writer {
  FakeBus bus;
  std::vector<std::chrono::milliseconds> sleeps;
  printing::SilentPrinters silent;
  Result<void> write(std::string_view uri, const std::vector<std::uint8_t>& data) {
    return write_direct(
        bus, uri, data, [this](std::chrono::milliseconds d) { sleeps.push_back(d); }, silent);
  }
};

// The serial key is matched without regard to case but by its full name, so 'serialno' is ignored.
// The first matching key wins over later ones, and its value is percent-decoded. A path segment
// after the product is dropped.
TEST(UsbUri, TargetFromUri) {
  EXPECT_EQ(parse_usb_uri("usb://GEZHI/micro-printer?serial=ABC"), (UsbUriTarget{"GEZHI", "micro-printer", "ABC"}));
  EXPECT_EQ(parse_usb_uri("usb://Printer/POS-80?Serial=9"), (UsbUriTarget{"Printer", "POS-80", "9"}));
  EXPECT_EQ(parse_usb_uri("usb://Printer/POS-80?x&serialno=1&SERIAL=a%20b&serial=c"),
            (UsbUriTarget{"Printer", "POS-80", "a b"}));
  // With no product segment the product is empty, which is not an error.
  EXPECT_EQ(parse_usb_uri("usb://Printer"), (UsbUriTarget{"Printer", "", std::nullopt}));
  EXPECT_EQ(parse_usb_uri("usb://EPSON/TM-T20%20II/extra"), (UsbUriTarget{"EPSON", "TM-T20 II", std::nullopt}));
  // An empty vendor, a scheme other than lower-case usb, and an upper-case USB scheme all fail
  // with the same message.
  for (auto bad : {"usb://", "usb:///?serial=1", "ipp://host/x", "USB://X/Y"})
    EXPECT_EQ(parse_usb_uri(bad).error(), "URI USB inválida.") << bad;
}

// The lookup is driven by the vendor and product text alone. A target that matches several rules
// gets every pair in order, with duplicates kept, as the third case shows with one pair listed
// twice. A target that matches none gets an empty list.
TEST(UsbMatch, KnownIdsPerTarget) {
  EXPECT_EQ(known_vid_pid_for_uri({"GEZHI", "", {}}), (std::vector<VidPid>{{0x28e9, 0x0289}}));
  EXPECT_EQ(known_vid_pid_for_uri({"Printer", "Micro Printer", {}}), (std::vector<VidPid>{{0x28e9, 0x0289}}));
  EXPECT_EQ(known_vid_pid_for_uri({"X-Printer", "micro-printer", {}}),
            (std::vector<VidPid>{{0x28e9, 0x0289}, {0x0483, 0x5740}, {0x28e9, 0x0289}, {0x4b43, 0x3538}}));
  EXPECT_TRUE(known_vid_pid_for_uri({"EPSON", "TM-T20", {}}).empty());
}

// Pins the ladder of scores. A matching serial wins even when the strings differ, and a differing
// serial gives None even for a printer-class device. Vendor text contained in the manufacturer
// counts as a string match. Known ids without a manufacturer string stop at KnownVidPid. Unrelated
// strings score PrinterClassOnly with the printer class and None without it.
TEST(UsbMatch, Scores) {
  const UsbUriTarget xprinter{"Xprinter", "XP-80", std::nullopt};
  struct Case {
    UsbUriTarget target;
    VidPid ids;
    DeviceStrings strings;
    bool printer_class;
    UsbMatchScore score;
  } cases[] = {
      {{"GEZHI", "micro-printer", "ABC"}, {1, 2}, {"Other", "x", "ABC"}, false, UsbMatchScore::Serial},
      {xprinter, {1, 2}, {"Xprinter Co.", "XP-80 C", {}}, false, UsbMatchScore::Strings},
      {xprinter, {1, 2}, {"Xprinter", "XP", {}}, false, UsbMatchScore::Strings},           // "xp" within "xp 80"
      {xprinter, {0x0483, 0x5740}, {{}, "XP-80", {}}, false, UsbMatchScore::KnownVidPid},  // no manufacturer
      {{"Printer", "", {}}, {1, 2}, {"Printer Inc", {}, {}}, false, UsbMatchScore::Strings},
      {{"POS-80", "", {}}, {1, 2}, {"Acme", "Box", {}}, true, UsbMatchScore::PrinterClassOnly},
      {{"POS-80", "", {}}, {1, 2}, {"Acme", "Box", {}}, false, UsbMatchScore::None},
      {{"EPSON", "TM", "1"}, {1, 2}, {"Acme", "Box", "2"}, true, UsbMatchScore::None},
  };
  // The target's vendor and product are streamed into any failure, so the failing case can be told
  // apart.
  for (const auto& c : cases)
    EXPECT_EQ(score_device(c.target, c.ids, c.strings, c.printer_class), c.score)
        << c.target.vendor << " " << c.target.product;
}

// Index 1 holds a manufacturer padded with spaces and a tab and comes back trimmed. Index 2 is all
// blanks and reads as nothing. Index 0 is refused, and index 9 has no string in the fake, so its
// read fails.
TEST(UsbMatch, StringsAreTrimmedAndBlankOrInvalidIsAbsent) {
  FakeBus bus;
  bus.devices_on_bus.push_back(printer(1, 2, "  GEZHI \t", "   "));
  // Index 3 gets bytes that usb_string must reject as not UTF-8.
  bus.devices_on_bus[0].strings[3] = "\xff\xfe";
  bus.devices_on_bus[0].descriptor.serial_index = 3;
  auto devices = *bus.devices();
  auto handle = *devices[0]->open();
  EXPECT_EQ(usb_string(*handle, 1), "GEZHI");
  EXPECT_EQ(usb_string(*handle, 2), std::nullopt);
  EXPECT_EQ(usb_string(*handle, 3), std::nullopt);
  EXPECT_EQ(usb_string(*handle, 0), std::nullopt);
  EXPECT_EQ(usb_string(*handle, 9), std::nullopt);  // read failure
}

// The first two devices share known ids but carry unrelated strings, so both score KnownVidPid.
// The first in bus order must win the tie, which exactly one claim of interface 0 confirms.
TEST(DirectWriter, BestScoreWinsAndTiesKeepTheFirst) {
  Writer w;
  w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "Other", "one"), printer(0x28e9, 0x0289, "Other", "two"),
                          printer(0x1111, 0x2222, "Keyboard", "k")};
  w.bus.devices_on_bus[2].active_config = testing::printer_config(64, 3);
  const auto data = bytes_of(10);
  ASSERT_TRUE(w.write("usb://GEZHI/micro-printer", data));
  EXPECT_EQ(w.bus.log->received["28e9:0289"], data);
  // The first of the two KnownVidPid devices was claimed; the second was closed right after scoring.
  auto& events = w.bus.log->events;
  EXPECT_EQ(std::count(events.begin(), events.end(), "claim 0"), 1);
  expect_all_released(w.bus);

  // A serial query outranks the device whose ids and strings match. The device with serial B
  // receives the ticket even though its ids and strings are unrelated, and the other device
  // receives nothing.
  Writer serial;
  serial.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer", "A"),
                               printer(0x9999, 0x0001, "Other", "x", "B")};
  ASSERT_TRUE(serial.write("usb://GEZHI/micro-printer?serial=B", data));
  EXPECT_EQ(serial.bus.log->received["9999:0001"], data);
  EXPECT_TRUE(serial.bus.log->received["28e9:0289"].empty());
  expect_all_released(serial.bus);
}

// Each device feeds a different part of the not-found message. A scored device appears among those
// seen, with its score and strings. A printer-class device whose open is refused appears among the
// failed opens. A refused open on a device that is neither printer class nor known is omitted. A
// device whose descriptor fails is skipped. Because a refused open was listed, the message ends
// with the permission hint.
TEST(DirectWriter, NotFoundListsWhatWasSeen) {
  Writer w;
  w.bus.devices_on_bus = {printer(0x0483, 0x5740, "STM", "CDC"), printer(0x4b43, 0x3538, "x", "y"),
                          printer(0x1234, 0x5678, "Logi", "Mouse"), printer(0xaaaa, 0xbbbb, "Laser", "L")};
  w.bus.devices_on_bus[0].active_config = testing::printer_config(64, 2);  // not printer class, unknown for EPSON
  w.bus.devices_on_bus[1].open_error = kUsbErrorAccess;                    // printer class: reported
  w.bus.devices_on_bus[2].open_error = kUsbErrorAccess;                    // neither: leaves no trace
  w.bus.devices_on_bus[2].active_config = testing::printer_config(64, 3);
  w.bus.devices_on_bus[3].descriptor_fails = true;
  auto result = w.write("usb://EPSON/TM-T20", bytes_of(3));
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(),
            "Impressora USB 'usb://EPSON/TM-T20' não encontrada via libusb. Falha ao abrir: 4b43:3538 (sem "
            "permissão). Dispositivos vistos: 0483:5740 score=None mfr=STM prod=CDC ser=. Neste Mac, "
            "prefira Loja > Impressão > Bluetooth para a GEZHI. " +
                printing::usb_permission_message());
  expect_all_released(w.bus);

  // A failing enumeration reports libusb's text for the code. A non-usb URI fails with the parse
  // message.
  w.bus.list_error = -11;
  EXPECT_EQ(w.write("usb://EPSON/TM-T20", bytes_of(3)).error(), "Falha ao enumerar USB: Insufficient memory");
  EXPECT_EQ(w.write("socket://x", bytes_of(3)).error(), "URI USB inválida.");
}

// The only device fails to open with a different code in each case. The failed-open entry uses a
// fixed phrase for a refused open and libusb's text for any other code, and only the refused open
// appends the permission hint.
TEST(DirectWriter, OnlyARefusedOpenBringsThePermissionHint) {
  struct Case {
    int open_error;
    std::string entry;
    bool hint;
  };
  const Case cases[] = {
      {kUsbErrorAccess, "28e9:0289 (sem permissão)", true},
      {-6, "28e9:0289 (Resource busy)", false},
      {kUsbErrorIo, "28e9:0289 (Input/Output Error)", false},
  };
  for (const auto& c : cases) {
    Writer w;
    w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
    w.bus.devices_on_bus[0].open_error = c.open_error;
    const std::string message = w.write("usb://GEZHI/micro-printer", bytes_of(3)).error();
    EXPECT_NE(message.find("Falha ao abrir: " + c.entry + "."), std::string::npos) << message;
    EXPECT_EQ(message.ends_with(printing::usb_permission_message()), c.hint) << message;
  }
}

TEST(DirectWriter, EndpointChoice) {
  // Attribute 2 is bulk and 3 is interrupt, and address bit 7 marks IN, so this setting has two
  // bulk OUT endpoints (0x02, 0x03) and one bulk IN (0x81).
  const AltSettingInfo vendor{0, 0xff, {{0x02, 2, 512}, {0x81, 2, 512}, {0x03, 2, 32}}};
  const AltSettingInfo printer_alt{1, 7, {{0x05, 2, 64}}};
  const AltSettingInfo later_vendor{2, 0xff, {{0x06, 2, 64}}};
  const AltSettingInfo interrupt_only{3, 7, {{0x07, 3, 8}}};
  // The last bulk OUT of a setting; a Printer-class setting wins and is kept.
  EXPECT_EQ(choose_endpoint({{{{vendor}}, {{printer_alt}}, {{later_vendor}}}}), (EndpointChoice{1, 0x05, 64, true}));
  // With no Printer-class setting, the later setting that has a bulk OUT wins, so interface 2
  // beats interface 0.
  EXPECT_EQ(choose_endpoint({{{{vendor}}, {{later_vendor}}}}), (EndpointChoice{2, 0x06, 64, false}));
  // Within one setting the last bulk OUT is taken: 0x03 with 32 bytes rather than 0x02.
  EXPECT_EQ(choose_endpoint({{{{vendor}}}}), (EndpointChoice{0, 0x03, 32, false}));
  // An interrupt endpoint never qualifies, even in a Printer-class setting.
  EXPECT_EQ(choose_endpoint({{{{interrupt_only}}}}), std::nullopt);

  // End to end, the writer claims the Printer-class interface 1 rather than vendor interface 0,
  // and the 5-byte ticket goes out on its endpoint 0x05 in one transfer.
  Writer w;
  auto two = printer(0x28e9, 0x0289, "GEZHI", "micro-printer");
  two.active_config = ConfigInfo{{{{vendor}}, {{printer_alt}}}};
  w.bus.devices_on_bus = {two};
  ASSERT_TRUE(w.write("usb://GEZHI/micro-printer", bytes_of(5)));
  auto& events = w.bus.log->events;
  EXPECT_NE(std::find(events.begin(), events.end(), "claim 1"), events.end());
  EXPECT_NE(std::find(events.begin(), events.end(), "bulk 05 5 5000"), events.end());
  expect_all_released(w.bus);
}

TEST(DirectWriter, ConfigurationAndClaimFailures) {
  Writer no_config;
  no_config.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  // Removing the active configuration makes its read fail with -4, and the message carries
  // libusb's text for that code.
  no_config.bus.devices_on_bus[0].active_config.reset();
  no_config.bus.devices_on_bus[0].config_error = -4;
  EXPECT_EQ(no_config.write("usb://GEZHI/micro-printer", bytes_of(1)).error(),
            "Falha ao ler configuração USB: No such device (it may have been disconnected)");
  expect_all_released(no_config.bus);

  Writer config0;  // only configuration 0 can be read
  config0.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  // Moves the printer configuration to index 0 and removes the active one, so a successful write
  // shows that the writer falls back to reading configuration 0.
  config0.bus.devices_on_bus[0].config0 = config0.bus.devices_on_bus[0].active_config;
  config0.bus.devices_on_bus[0].active_config.reset();
  EXPECT_TRUE(config0.write("usb://GEZHI/micro-printer", bytes_of(1)));

  Writer no_endpoint;
  no_endpoint.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  // This setting has only a bulk IN endpoint, so no OUT endpoint exists.
  no_endpoint.bus.devices_on_bus[0].active_config = ConfigInfo{{{{AltSettingInfo{0, 7, {{0x81, 2, 64}}}}}}};
  EXPECT_EQ(no_endpoint.write("usb://GEZHI/micro-printer", bytes_of(1)).error(),
            "Endpoint USB bulk OUT não encontrado na impressora.");
  expect_all_released(no_endpoint.bus);

  Writer busy;
  busy.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  // A busy claim gives the message that blames a parallel Bluetooth link and includes libusb's
  // text for -6.
  busy.bus.devices_on_bus[0].claim_error = -6;
  EXPECT_EQ(busy.write("usb://GEZHI/micro-printer", bytes_of(1)).error(),
            "Não foi possível abrir a USB da impressora (Resource busy). Se a mesma impressora estiver conectada por "
            "Bluetooth, desconecte o BT (Loja > Impressão > Bluetooth) e tente de novo — ou imprima só via Bluetooth.");
  expect_all_released(busy.bus);
}

// The endpoint reports 512 bytes, yet chunks are capped at 64: 200 bytes go out as 64 + 64 + 64 +
// 8. One sleep of 80 ms is requested because the first attempt succeeds.
TEST(DirectWriter, ChunksOfAtMost64BytesEndingShort) {
  Writer w;
  w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  w.bus.devices_on_bus[0].active_config = testing::printer_config(512);
  const auto data = bytes_of(200);
  ASSERT_TRUE(w.write("usb://GEZHI/micro-printer", data));
  EXPECT_EQ(w.bus.log->chunk_lengths, (std::vector<int>{64, 64, 64, 8}));
  EXPECT_EQ(w.bus.log->received["28e9:0289"], data);
  EXPECT_EQ(w.sleeps, (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(80)}));

  // The chunk size is the smaller of 64 and the endpoint's packet size, so 40 bytes go out as 16 +
  // 16 + 8.
  Writer small;  // a smaller endpoint sets the chunk size
  small.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  small.bus.devices_on_bus[0].active_config = testing::printer_config(16);
  ASSERT_TRUE(small.write("usb://GEZHI/micro-printer", bytes_of(40)));
  EXPECT_EQ(small.bus.log->chunk_lengths, (std::vector<int>{16, 16, 8}));

  // The first call times out after moving 10 bytes. The writer counts them and sends the remaining
  // 54 instead of failing or starting over.
  Writer partial;  // a timeout that moved bytes advances
  partial.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  partial.bus.devices_on_bus[0].bulk = [](int call, int) {
    return call == 0 ? BulkOutcome{kUsbErrorTimeout, 10} : BulkOutcome{};
  };
  ASSERT_TRUE(partial.write("usb://GEZHI/micro-printer", bytes_of(64)));
  EXPECT_EQ(partial.bus.log->chunk_lengths, (std::vector<int>{64, 54}));
  EXPECT_EQ(partial.bus.log->received["28e9:0289"], bytes_of(64));
}

// The second bulk call stalls, so attempt 1 has delivered its first 64-byte chunk. Attempt 2 then
// restarts from byte 0, and attempt n requests a sleep of 80·n ms.
TEST(DirectWriter, StallOnFirstAttemptThenSuccessResendsEverything) {
  Writer w;
  w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  w.bus.devices_on_bus[0].bulk = [](int call, int) {
    return call == 1 ? BulkOutcome{kUsbErrorPipe, 0} : BulkOutcome{};
  };
  const auto data = bytes_of(100);
  ASSERT_TRUE(w.write("usb://GEZHI/micro-printer", data));
  // The first chunk of attempt 1 reached the printer, then everything again.
  std::vector<std::uint8_t> expected(data.begin(), data.begin() + 64);
  expected.insert(expected.end(), data.begin(), data.end());
  EXPECT_EQ(w.bus.log->received["28e9:0289"], expected);
  EXPECT_EQ(w.sleeps,
            (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(80), std::chrono::milliseconds(160)}));
  auto& events = w.bus.log->events;
  // Recovery between attempts runs in this order: clear the halt on endpoint 01, detach, send a
  // control request of type 0x21 and request 2, then clear the halt again.
  auto reset = std::find(events.begin(), events.end(), "control 21 2 0 0 2000");
  ASSERT_NE(reset, events.end());
  EXPECT_EQ(*(reset - 2), "clear_halt 01");
  EXPECT_EQ(*(reset - 1), "detach");
  EXPECT_EQ(*(reset + 1), "clear_halt 01");
  expect_all_released(w.bus);
}

// Every bulk call fails the same way, so each of the three attempts makes exactly one call and the
// sleeps grow as 80, 160 and 240 ms. A success that moved zero bytes is reported as a pipe error,
// and the message carries libusb's text for the last error.
TEST(DirectWriter, ThreeFailuresGiveTheStallMessage) {
  struct Case {
    BulkOutcome outcome;
    const char* text;
  } cases[] = {{{kUsbErrorPipe, 0}, "Pipe error"},
               {{kUsbSuccess, 0}, "Pipe error"},  // nothing moved counts as a pipe error
               {{kUsbErrorTimeout, 0}, "Operation timed out"},
               {{-4, 0}, "No such device (it may have been disconnected)"}};
  for (const auto& c : cases) {
    Writer w;
    w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
    w.bus.devices_on_bus[0].bulk = [&](int, int) { return c.outcome; };
    auto result = w.write("usb://GEZHI/micro-printer", bytes_of(10));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), std::string("USB pipe stalled ao enviar ESC/POS (") + c.text + kStallTail);
    EXPECT_EQ(w.bus.log->bulk_calls, 3);
    EXPECT_EQ(w.sleeps,
              (std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(80), std::chrono::milliseconds(160),
                                                      std::chrono::milliseconds(240)}));
    auto& events = w.bus.log->events;
    ASSERT_GE(events.size(), 3u);
    // Cleanup after the final attempt follows a fixed order: clear the halt, then release
    // interface 0, then close the handle.
    EXPECT_EQ(events[events.size() - 3], "clear_halt 01");  // after the last attempt
    EXPECT_EQ(events[events.size() - 2], "release 0");
    EXPECT_EQ(events[events.size() - 1], "close 28e9:0289");
    expect_all_released(w.bus);
  }
}

namespace status_cases {

using Answers = std::vector<std::uint8_t>;  // n = 1…4; 0x12 is "all clear"
const Answers kOk{0x12, 0x12, 0x12, 0x12};
// Each table differs from kOk in one byte, so each case exercises one condition, tied to its
// message by the test below.
const Answers kPaperEnd{0x12, 0x12, 0x12, 0x72};
const Answers kNearEnd{0x12, 0x12, 0x12, 0x1e};
const Answers kCoverOpen{0x12, 0x16, 0x12, 0x12};
const Answers kOffline{0x1a, 0x12, 0x12, 0x12};
const Answers kError{0x12, 0x12, 0x16, 0x12};

// Like Writer, but with a fixed URI and a sleeper that ignores durations. Its silent memory
// persists across writes on one instance, which the silent-printer test relies on.
struct StatusWriter {
  FakeBus bus;
  printing::SilentPrinters silent;
  Result<void> write(const std::vector<std::uint8_t>& data) {
    return write_direct(
        bus, "usb://GEZHI/micro-printer", data, [](auto) {}, silent);
  }
};

}  // namespace status_cases

// The fake answers request 0 with the before table and any later request with the after table. A
// bad state before the ticket fails the write after one request, with no bytes sent. After the
// ticket, paper end and error fail the write although the bytes went out, while near end and an
// opened cover still succeed.
TEST(DirectWriterStatus, PrinterStatusBeforeAndAfterTheTicket) {
  using namespace status_cases;
  struct Case {
    const char* label;
    Answers before, after;
    std::string message;  // empty: printed
    bool bytes_sent;
  };
  for (const auto& c : std::vector<Case>{
           {"ok", kOk, kOk, "", true},
           {"near end is only a warning", kNearEnd, kNearEnd, "", true},
           {"paper end", kPaperEnd, kOk, "Impressora sem papel. Troque a bobina e tente de novo.", false},
           {"cover open", kCoverOpen, kOk, "Tampa da impressora aberta. Feche a tampa e tente de novo.", false},
           {"off-line", kOffline, kOk, "Impressora fora de linha (erro ou botão de avanço).", false},
           {"error", kError, kOk, "Impressora em erro. Desligue e ligue a impressora e tente de novo.", false},
           {"paper ran out while printing", kOk, kPaperEnd,
            "O papel acabou durante a impressão. Troque a bobina e imprima de novo.", true},
           {"error while printing", kOk, kError,
            "A impressora entrou em erro durante a impressão. Verifique-a e imprima de novo.", true},
           {"cover opened after the bytes went out", kOk, kCoverOpen, "", true}}) {
    SCOPED_TRACE(c.label);
    StatusWriter w;
    w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
    w.bus.devices_on_bus[0].status_answer = [&](int request) { return request == 0 ? c.before : c.after; };
    const auto data = bytes_of(100);
    auto printed = w.write(data);
    if (c.message.empty()) {
      EXPECT_TRUE(printed) << printed.error();
    } else {
      EXPECT_EQ(printed.error(), c.message);
    }
    // Two requests mean the ticket was sent and then checked again; one means the write stopped at
    // the first check.
    EXPECT_EQ(w.bus.log->status_requests, c.bytes_sent ? 2 : 1);
    EXPECT_EQ(w.bus.log->received["28e9:0289"], c.bytes_sent ? data : std::vector<std::uint8_t>{});
    expect_all_released(w.bus);
  }
}

// The default fake gives no status answer. The first write asks once, prints, and remembers the
// device as silent, so neither its after check nor the next write asks again.
TEST(DirectWriterStatus, ASilentPrinterIsAskedOnceUntilPluggedInAgain) {
  using namespace status_cases;
  StatusWriter w;
  w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  const auto data = bytes_of(10);
  ASSERT_TRUE(w.write(data));
  EXPECT_EQ(w.bus.log->status_requests, 1);  // no answer: not asked after the ticket either
  ASSERT_TRUE(w.write(data));
  EXPECT_EQ(w.bus.log->status_requests, 1);
  EXPECT_EQ(w.bus.log->received["28e9:0289"].size(), 2 * data.size());

  // Plugged in again: a new bus address, and now it answers.
  w.bus.devices_on_bus[0].location = "1-3";
  w.bus.devices_on_bus[0].status_answer = [](int) { return kPaperEnd; };
  EXPECT_EQ(w.write(data).error(), "Impressora sem papel. Troque a bobina e tente de novo.");
  EXPECT_EQ(w.bus.log->status_requests, 2);

  // A partial or malformed answer counts as none.
  StatusWriter garbled;
  garbled.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  garbled.bus.devices_on_bus[0].status_answer = [](int) { return Answers{0x12, 0x12, 0xff, 0x12}; };
  ASSERT_TRUE(garbled.write(data));
  ASSERT_TRUE(garbled.write(data));
  EXPECT_EQ(garbled.bus.log->status_requests, 1);
}

// Endpoint 0x01 is the only endpoint and is bulk OUT. Even though the fake would report paper end,
// no status is requested and the ticket prints.
TEST(DirectWriterStatus, WithoutABulkInEndpointNothingIsAsked) {
  status_cases::StatusWriter w;
  w.bus.devices_on_bus = {printer(0x28e9, 0x0289, "GEZHI", "micro-printer")};
  w.bus.devices_on_bus[0].active_config = ConfigInfo{{{{AltSettingInfo{0, 7, {{0x01, 2, 64}}}}}}};
  w.bus.devices_on_bus[0].status_answer = [](int) { return status_cases::kPaperEnd; };
  ASSERT_TRUE(w.write(bytes_of(10)));
  EXPECT_EQ(w.bus.log->status_requests, 0);
}

}  // namespace
}  // namespace kuvari::printing::cups::usb_direct
