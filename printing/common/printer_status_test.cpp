/*
 * Checks the status protocol against fixed byte answers: the DLE EOT request bytes, how
 * decode_status maps each bit to a condition and which condition wins when several are set, which
 * answers count as no answer, the messages before and after a print, the interface names and JSON,
 * and the SilentPrinters rule that only a device never heard from counts as silent.
 */
#include "printing/common/printer_status.h"

#include <gtest/gtest.h>

#include <vector>

namespace kuvari::printing {
namespace {

using C = PrinterCondition;

// A quiet printer answers 0x12 to each query (only the fixed bits set).
constexpr std::uint8_t kQuiet = 0x12;

// Each request is the two bytes 0x10 0x04 followed by n; the full request is the four of them in
// order n = 1…4, twelve bytes in all.
TEST(PrinterStatus, RequestsAreDleEotN) {
  EXPECT_EQ(status_request(StatusQuery::printer), (std::array<std::uint8_t, 3>{0x10, 0x04, 0x01}));
  EXPECT_EQ(status_request(StatusQuery::paper_sensor), (std::array<std::uint8_t, 3>{0x10, 0x04, 0x04}));
  const std::array<std::uint8_t, 12> all{0x10, 0x04, 1, 0x10, 0x04, 2, 0x10, 0x04, 3, 0x10, 0x04, 4};
  EXPECT_EQ(full_status_request(), all);
}

TEST(PrinterStatus, EachBitWeUseMeansOneThing) {
  struct Case {
    const char* label;
    std::array<std::uint8_t, 4> answers;
    PrinterStatus status;
  };
  // Each case sets one bit on top of kQuiet, as its label says; for example 0x1A is 0x12 plus bit
  // 3. The last cases fix the order when several causes show at once: cover open beats paper end,
  // paper end beats error, and any of these beats the off-line bit from n1.
  for (const auto& c : std::initializer_list<Case>{
           {"all quiet", {kQuiet, kQuiet, kQuiet, kQuiet}, {C::ok, false}},
           {"n1 bit3 off-line", {0x1A, kQuiet, kQuiet, kQuiet}, {C::offline, false}},
           {"n1 drawer pin and feed button ignored", {0x16 | 0x40, kQuiet, kQuiet, kQuiet}, {C::ok, false}},
           {"n2 bit2 cover open", {0x1A, 0x16, kQuiet, kQuiet}, {C::cover_open, false}},
           {"n2 bit3 feed button is only off-line", {0x1A, 0x1A, kQuiet, kQuiet}, {C::offline, false}},
           {"n2 bit5 stopped by paper end", {0x1A, 0x32, kQuiet, kQuiet}, {C::paper_end, false}},
           {"n2 bit6 error", {0x1A, 0x52, kQuiet, kQuiet}, {C::error, false}},
           {"n3 bit2 mechanical error", {0x1A, kQuiet, 0x16, kQuiet}, {C::error, false}},
           {"n3 bit3 auto-cutter error", {0x1A, kQuiet, 0x1A, kQuiet}, {C::error, false}},
           {"n3 bit5 unrecoverable", {0x1A, kQuiet, 0x32, kQuiet}, {C::error, false}},
           {"n3 bit6 auto-recoverable", {0x1A, kQuiet, 0x52, kQuiet}, {C::error, false}},
           {"n4 bits2-3 near end warns", {kQuiet, kQuiet, kQuiet, 0x1E}, {C::ok, true}},
           {"n4 one near-end bit is enough", {kQuiet, kQuiet, kQuiet, 0x16}, {C::ok, true}},
           {"n4 bits5-6 paper absent", {kQuiet, kQuiet, kQuiet, 0x72}, {C::paper_end, false}},
           {"n4 paper out and near end", {0x1A, 0x32, kQuiet, 0x7E}, {C::paper_end, true}},
           {"cover open wins over empty sensor", {0x1A, 0x36, kQuiet, 0x72}, {C::cover_open, false}},
           {"paper end wins over error", {0x1A, 0x72, kQuiet, 0x72}, {C::paper_end, false}},
       }) {
    const auto reading = decode_status(c.answers);
    ASSERT_TRUE(reading.has_value()) << c.label;
    EXPECT_EQ(*reading, c.status) << c.label;
  }
}

// An answer is refused whole. A wrong count, or any single byte with its fixed bits wrong, makes
// all four read as silence rather than as a partial status.
TEST(PrinterStatus, MalformedAnswerReadsAsNoAnswer) {
  struct Case {
    const char* label;
    std::vector<std::uint8_t> answers;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"nothing", {}},
           {"three of four", {kQuiet, kQuiet, kQuiet}},
           {"one too many", {kQuiet, kQuiet, kQuiet, kQuiet, kQuiet}},
           {"bit0 set", {kQuiet, 0x13, kQuiet, kQuiet}},
           {"bit7 set", {kQuiet, kQuiet, 0x92, kQuiet}},
           {"bit1 clear", {kQuiet, kQuiet, kQuiet, 0x10}},
           {"bit4 clear", {0x02, kQuiet, kQuiet, kQuiet}},
           {"text echoed back", {'O', 'K', '\r', '\n'}},
       }) {
    EXPECT_FALSE(decode_status(c.answers).has_value()) << c.label;
  }
}

// Off-line and cover open stop a print before it starts. After the bytes went out, off-line yields
// no message, so only paper end and error fail a sent ticket. A near-end warning never blocks.
TEST(PrinterStatus, MessagesBeforeAndAfterPrinting) {
  EXPECT_EQ(blocking_message({C::ok, true}), "");
  EXPECT_EQ(blocking_message({C::paper_end, false}), "Impressora sem papel. Troque a bobina e tente de novo.");
  EXPECT_EQ(blocking_message({C::offline, false}), "Impressora fora de linha (erro ou botão de avanço).");
  EXPECT_NE(blocking_message({C::cover_open, false}), "");
  EXPECT_NE(blocking_message({C::error, false}), "");
  // Once the bytes are out only a stop that loses the ticket fails the print.
  EXPECT_NE(after_print_message({C::paper_end, false}), "");
  EXPECT_NE(after_print_message({C::error, false}), "");
  EXPECT_EQ(after_print_message({C::ok, true}), "");
  EXPECT_EQ(after_print_message({C::offline, false}), "");
}

// The dumps are compared as exact text, so key order and spacing are part of what is checked.
TEST(PrinterStatus, NamesForTheInterface) {
  EXPECT_EQ(reading_name(std::nullopt), "silent");
  EXPECT_EQ(reading_name(PrinterStatus{C::cover_open, false}), "cover-open");
  EXPECT_EQ(condition_name(C::paper_end), "paper-end");
  EXPECT_EQ(status_json(PrinterStatus{C::ok, true}).dump(), R"({"status":"ok","paperNearEnd":true})");
  EXPECT_EQ(status_json(std::nullopt).dump(), R"({"status":"silent","paperNearEnd":false})");
}

// For ttyUSB1, true then false keeps it heard, so the late miss does not make it silent. After
// forget the device starts fresh, and a single miss then marks it silent.
TEST(PrinterStatus, OnlyAPrinterThatNeverAnsweredCountsAsSilent) {
  SilentPrinters silent;
  silent.record("/dev/ttyUSB0", false);
  EXPECT_TRUE(silent.contains("/dev/ttyUSB0"));
  EXPECT_FALSE(silent.contains("/dev/ttyUSB1"));
  silent.forget("/dev/ttyUSB0");  // reconnected: asked again
  EXPECT_FALSE(silent.contains("/dev/ttyUSB0"));

  silent.record("/dev/ttyUSB1", true);
  silent.record("/dev/ttyUSB1", false);  // one late answer from a printer that speaks status
  EXPECT_FALSE(silent.contains("/dev/ttyUSB1"));
  silent.forget("/dev/ttyUSB1");
  silent.record("/dev/ttyUSB1", false);
  EXPECT_TRUE(silent.contains("/dev/ttyUSB1"));
}

}  // namespace
}  // namespace kuvari::printing
