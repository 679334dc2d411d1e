// Parsers and heuristics of the CUPS transport, without any daemon.
#include <gtest/gtest.h>

#include "printing/cups/cups_printer.h"
#include "printing/cups/queue_names.h"
#include "printing/cups/usb_devices.h"

namespace kuvari::printing::cups {
namespace {

TEST(LooksLikeThermal, KeywordsAfterFullLowerCasing) {
  EXPECT_TRUE(looks_like_thermal("XPRINTER"));
  EXPECT_TRUE(looks_like_thermal("usb://GEZHI/micro-printer"));
  EXPECT_TRUE(looks_like_thermal("Impressora Térmica RECEIPT"));
  EXPECT_TRUE(looks_like_thermal("POS 58"));
  EXPECT_FALSE(looks_like_thermal("Office_Laser"));
  EXPECT_FALSE(looks_like_thermal("ipp://10.0.0.5/printers/laser"));
}

TEST(DeviceMap, EnglishAndBothPortugueseForms) {
  auto map = parse_device_map(
      "device for XP_80: usb://Xprinter/XP-80?serial=1\r\n"
      "dispositivo para Cozinha: socket://10.0.0.9:9100\n"
      "dispositivo de Balcao: usb://GEZHI/micro-printer?serial=0123\n"
      "garbage line\n"
      "device for NoColon\n"
      "device for XP_80: usb://Xprinter/XP-80?serial=2\n");
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map["XP_80"], "usb://Xprinter/XP-80?serial=2");  // a later line wins
  EXPECT_EQ(map["Cozinha"], "socket://10.0.0.9:9100");       // the URI keeps its colons
  EXPECT_EQ(map["Balcao"], "usb://GEZHI/micro-printer?serial=0123");
}

TEST(Accepting, StateWordsAndTheirNegations) {
  struct Case {
    const char* line;
    bool accepting;
  } cases[] = {
      {"XP_80 accepting requests since Mon 01 Jan", true},
      {"XP_80 está aceitando requisições desde seg 01 jan", true},
      {"XP_80 not accepting requests since Mon 01 Jan -", false},
      {"XP_80 não está aceitando requisições desde seg 01 jan -", false},
      {"XP_80 ready", false},
  };
  for (const auto& c : cases) EXPECT_EQ(line_reports_accepting(c.line), c.accepting) << c.line;
}

TEST(PpdFacts, ModelLinesAndKeywordFlags) {
  auto nick_first = ppd_facts_from_text("*PPD-Adobe: \"4.3\"\n*NickName: \"Xprinter XP-80\"\n*ModelName: \"Other\"\n");
  EXPECT_EQ(nick_first.model, "Xprinter XP-80");
  EXPECT_TRUE(nick_first.receipt);
  EXPECT_FALSE(nick_first.needs_repair);

  auto pc_only = ppd_facts_from_text("*PCFileName: \"XP-80.ppd\"\n");
  EXPECT_EQ(pc_only.model, "XP-80");

  auto indented = ppd_facts_from_text("  *ModelName: \"Indented\"\n*modelname: \"case\"\n");
  EXPECT_EQ(indented.model, std::nullopt);

  auto empty_value = ppd_facts_from_text("*ModelName: \"\"\n");
  EXPECT_EQ(empty_value.model, std::string());

  auto both = ppd_facts_from_text("*ModelName: \"XP-420B\"\n*% ESC/POS fallback\n");
  EXPECT_TRUE(both.needs_repair);
  EXPECT_FALSE(both.receipt);
}

TEST(SortPrinters, ThermalFirstThenLowerCasedNameStable) {
  auto make = [](std::string name, bool thermal) {
    CupsPrinter p;
    p.display_name = display_name_of_queue(name);
    p.name = std::move(name);
    p.is_xprinter = thermal;
    return p;
  };
  std::vector<CupsPrinter> printers{make("b", false), make("Office_Laser", false), make("A", false),
                                    make("XP_80", true), make("Balcao", true)};
  sort_printers(printers);
  std::vector<std::string> names;
  for (const auto& p : printers) names.push_back(p.name);
  EXPECT_EQ(names, (std::vector<std::string>{"Balcao", "XP_80", "A", "b", "Office_Laser"}));
}

TEST(PrinterJson, FieldOrderAndAbsentOptionals) {
  CupsPrinter p{"XP_80", "XP 80", std::nullopt, "usb://x", true, true, false, false};
  EXPECT_EQ(
      to_json(p).dump(),
      R"({"name":"XP_80","displayName":"XP 80","isXprinter":true,"accepting":true,"isReceiptPpd":false,"needsPpdRepair":false,"deviceUri":"usb://x"})");
}

TEST(UrlDecoding, LatinOnePerByte) {
  EXPECT_EQ(urlencoding_decode("TM-T20%20II"), "TM-T20 II");
  EXPECT_EQ(urlencoding_decode("%C3%A9"), "Ã©");
  EXPECT_EQ(urlencoding_decode("100%"), "100%");
  EXPECT_EQ(urlencoding_decode("%G1%4"), "%G1%4");
  EXPECT_EQ(urlencoding_decode("%e9"), "é");
}

TEST(DisplayNameFromUri, Pieces) {
  EXPECT_EQ(display_name_from_usb_uri("usb://GEZHI/micro-printer?serial=0123"), "GEZHI micro printer");
  EXPECT_EQ(display_name_from_usb_uri("usb://Xprinter/XP-80C?serial=9"), "Xprinter XP 80C");
  EXPECT_EQ(display_name_from_usb_uri("usb://EPSON/TM-T20%20II"), "EPSON TM T20 II");
  EXPECT_EQ(display_name_from_usb_uri("usb://Printer"), "Printer");
  EXPECT_EQ(display_name_from_usb_uri("usb://?serial=1"), "usb://?serial=1");
}

TEST(UsbDevices, LpinfoLinesMatchingAndOrder) {
  auto uris = usb_uris_from_lpinfo(
      "network socket\n"
      "direct ipp://printer.local/ipp\n"
      "direct usb://EPSON/TM-T20%20II\n"
      "direct usb://Xprinter/XP-80?serial=1\n"
      "usb usb://GEZHI/micro-printer?serial=0123\n");
  ASSERT_EQ(uris.size(), 3u);
  CupsPrinter first{"XP_80", "XP 80", {}, "usb://Xprinter/XP-80?serial=1", true, true, true, false};
  CupsPrinter second{"Z_Copy", "Z Copy", {}, "usb://Xprinter/XP-80?serial=1", true, true, true, false};
  auto devices = usb_devices_from(uris, {first, second});
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].uri, "usb://GEZHI/micro-printer?serial=0123");
  EXPECT_FALSE(devices[0].queued);
  EXPECT_EQ(devices[1].queue_name, "XP_80");  // the first queue of the listing
  EXPECT_EQ(devices[2].display_name, "EPSON TM T20 II");
  EXPECT_FALSE(devices[2].is_thermal);
  EXPECT_EQ(
      to_json(devices[0]).dump(),
      R"({"uri":"usb://GEZHI/micro-printer?serial=0123","displayName":"GEZHI micro printer","isThermal":true,"queued":false})");
}

TEST(QueueNames, MadeFromDisplayNames) {
  EXPECT_EQ(queue_name_for("XP-80 (USB)"), "XP_80_USB");
  EXPECT_EQ(queue_name_for("80mm Printer"), "P_80mm_Printer");
  EXPECT_EQ(queue_name_for("Impressora Térmica"), "Impressora_T_rmica");
  EXPECT_EQ(queue_name_for("(*)"), "Kuvari_Thermal");
}

TEST(QueueNames, RefusesWhatToolsWouldMisread) {
  for (const char* bad : {"-x", "--help", "", "two words", "a/b", "a#b", "a@host", "tab\tname"})
    EXPECT_FALSE(check_queue_name(bad)) << bad;
  EXPECT_FALSE(check_queue_name(std::string(128, 'a')));
  EXPECT_TRUE(check_queue_name(std::string(127, 'a')));
  for (const char* good : {"XP_80", "Cozinha-2", "Térmica"}) EXPECT_TRUE(check_queue_name(good)) << good;
  EXPECT_EQ(check_queue_name("-x").error(),
            "Nome de fila CUPS inválido: '-x'. Use letras, números, '_' ou '-', sem espaços e sem começar com '-'.");
}

}  // namespace
}  // namespace kuvari::printing::cups
