/*
 * Byte-level UTF-8 helpers built on ICU. utf8_lossy and trim walk the bytes with ICU's
 * U8_NEXT/U8_PREV macros, which yield a negative code point for an ill-formed sequence, while
 * to_lower round-trips the text through an icu::UnicodeString. contains_any is a plain substring
 * search and expects its input already lower-cased.
 */
#include "printing/common/text.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace kuvari::printing {

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
  // The ICU macros index with int32_t, so the length is narrowed to that type.
  const auto length = static_cast<std::int32_t>(bytes.size());
  std::int32_t i = 0;
  while (i < length) {
    const std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(data, i, length, c);
    if (c < 0) {
      // U8_NEXT has already moved i past the ill-formed bytes, so each bad sequence becomes one
      // U+FFFD: "a\xff" then "b" gives a, U+FFFD, b.
      out += "\xEF\xBF\xBD";
    } else {
      // Valid sequences are copied as their original bytes, not re-encoded from c.
      out.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
  }
  return out;
}

std::string to_lower(std::string_view utf8) {
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<std::int32_t>(utf8.size())));
  // The root locale gives language-neutral mappings with no Turkish or Lithuanian special casing;
  // full mapping can lengthen the text, as İ becomes i plus a combining dot.
  text.toLower(icu::Locale::getRoot());
  std::string out;
  text.toUTF8String(out);
  return out;
}

bool contains_any(std::string_view lowered, std::initializer_list<std::string_view> keywords) {
  for (auto keyword : keywords) {
    if (lowered.find(keyword) != std::string_view::npos) return true;
  }
  return false;
}

namespace {

bool is_white_space(UChar32 c) {
  // Ill-formed input decodes to a negative value, which counts as non-blank, so trim keeps invalid
  // bytes.
  return c >= 0 && u_hasBinaryProperty(c, UCHAR_WHITE_SPACE);
}

}  // namespace

std::string trim(std::string_view text) {
  // Unicode White_Space, not only ASCII: a no-break space pasted into a name is still a blank.
  const auto* data = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  std::int32_t begin = 0;
  while (begin < length) {
    std::int32_t next = begin;
    UChar32 c = 0;
    U8_NEXT(data, next, length, c);
    if (!is_white_space(c)) break;
    begin = next;
  }
  std::int32_t end = length;
  while (end > begin) {
    std::int32_t previous = end;
    UChar32 c = 0;
    // U8_PREV never steps below begin, so the backward scan cannot reach back into the part
    // already trimmed from the front.
    U8_PREV(data, begin, previous, c);
    if (!is_white_space(c)) break;
    end = previous;
  }
  return std::string(text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(end - begin)));
}

}  // namespace kuvari::printing
