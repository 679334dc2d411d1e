#include "printing/common/text.h"

#include <gtest/gtest.h>

namespace kuvari::printing {
namespace {

TEST(Text, LossyUtf8ReplacesInvalidSequences) {
  EXPECT_EQ(utf8_lossy("ok ç"), "ok ç");
  EXPECT_EQ(utf8_lossy("a\xff"
                       "b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(utf8_lossy("\xC3"), "\xEF\xBF\xBD");
}

TEST(Text, FullUnicodeLowerCase) {
  EXPECT_EQ(to_lower("IMPRESSORA TÉRMICA"), "impressora térmica");
  EXPECT_EQ(to_lower("İ"), "i̇");  // dotted capital I lowers to i + combining dot
  EXPECT_EQ(to_lower("ÀÉÎÕÜ Ç"), "àéîõü ç");
}

TEST(Text, TrimRemovesUnicodeWhiteSpaceOnly) {
  struct Case {
    std::string_view in, out;
  };
  for (const auto& c : std::initializer_list<Case>{
           {"  \tQ 1\n", "Q 1"},
           {" \n", ""},
           {"", ""},
           {"\u00A0XP_80\u3000", "XP_80"},            // no-break and ideographic spaces
           {"\u2028Cozinha\u0085\u200A", "Cozinha"},  // line separator, next line, hair space
           {"\u200BXP\u200B", "\u200BXP\u200B"},      // zero-width space is not white space
           {" a\u00A0b ", "a\u00A0b"},                // inner blanks stay
           {" \xff ", "\xff"},                        // invalid bytes are kept, not eaten
           {"\xc2", "\xc2"},                          // truncated sequence at the end
       }) {
    EXPECT_EQ(trim(c.in), c.out) << c.in;
  }
}

TEST(Text, TrimAndKeywords) {
  EXPECT_EQ(trim("  \tQ 1\n"), "Q 1");
  EXPECT_EQ(trim(" \n"), "");
  EXPECT_TRUE(contains_any("xp-58 thermal", {"pos", "thermal"}));
  EXPECT_FALSE(contains_any("label", {"pos", "thermal"}));
}

}  // namespace
}  // namespace kuvari::printing
