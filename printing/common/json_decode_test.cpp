/*
 * Checks which texts the strict parser accepts and refuses and how it words a duplicate. It also
 * checks the field order of records written to JSON, and the error texts that describe_unexpected
 * and decode_u8 give.
 */
#include "printing/common/json_decode.h"

#include <gtest/gtest.h>

#include "printing/common/records.h"

namespace kuvari::printing {
namespace {

TEST(ParseStrict, RejectsTrailingContentAndDuplicates) {
  struct Case {
    const char* text;
    bool ok;
  };
  // Leading and trailing white space pass. A second value after the first, a repeated key at any
  // depth, or empty input fail, while the same key in two array elements is allowed.
  for (auto [text, ok] : std::initializer_list<Case>{{R"({"a":1})", true},
                                                     {"  {\"a\":1}\n", true},
                                                     {R"({"a":1} x)", false},
                                                     {R"({"a":1}{})", false},
                                                     {R"({"a":1,"a":2})", false},
                                                     {R"({"o":{"a":1,"a":1}})", false},
                                                     {R"([{"a":1},{"a":1}])", true},
                                                     {"", false}}) {
    EXPECT_EQ(parse_strict(text).has_value(), ok) << text;
  }
  EXPECT_EQ(parse_strict(R"({"autoConnect":"usb","autoConnect":"none"})").error(), "duplicate field `autoConnect`");
}

TEST(Records, RoundTripKeepsOrderAndOmitsAbsentWidth) {
  EXPECT_EQ(to_json(UsbPreferred{"/dev/ttyUSB0", "Impressora", 58}).dump(),
            R"({"path":"/dev/ttyUSB0","name":"Impressora","paperWidth":58})");
  EXPECT_EQ(to_json(CupsPreferred{"Q", "Cozinha", std::nullopt}).dump(), R"({"name":"Q","displayName":"Cozinha"})");
  // Fields may come in any order, the unknown field x is ignored and a null paperWidth becomes
  // nullopt.
  auto decoded = decode_preferred_device(Json::parse(R"({"name":"P","id":"aa:bb","paperWidth":null,"x":1})"));
  ASSERT_TRUE(decoded);
  EXPECT_EQ(*decoded, (PreferredDevice{"aa:bb", "P", std::nullopt}));
}

TEST(Unexpected, DescribesEachJsonKind) {
  EXPECT_EQ(describe_unexpected(Json("a\"b")), "string \"a\\\"b\"");
  // A whole-number float still shows its point.
  EXPECT_EQ(describe_unexpected(Json(2.0)), "floating point `2.0`");
  EXPECT_EQ(describe_unexpected(Json::object()), "map");
  EXPECT_EQ(decode_u8(Json(-3)).error(), "invalid value: integer `-3`, expected u8");
}

}  // namespace
}  // namespace kuvari::printing
