// Instants, calendar dates, times of day and store links read from text: whatever is accepted reads back
// the same from its canonical form, keeps its year, and slugs made from names follow the link rules.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "local-platform/domain/local_time.h"
#include "local-platform/domain/slug.h"
#include "local-platform/domain/store_status.h"

namespace {

using namespace kuvari::local_platform::domain;

// The server never passes longer texts to these readers (fields are capped well below this).
constexpr std::size_t kMaxText = 256;

void check(bool ok) {
  if (!ok) std::abort();
}

bool has_offset(const std::string& text) {
  return text.find_first_of("+-", 10) != std::string::npos;
}

void check_instant(const std::string& text) {
  auto t = parse_iso(text);
  if (!t) return;
  auto canonical = iso_utc(*t);
  check(parse_iso(canonical) == t);
  check(iso_utc(*parse_iso(canonical)) == canonical);
  // Without an offset the date and the minute are the text's own.
  if (!has_offset(text))
    check(canonical.substr(0, 10) == text.substr(0, 10) && canonical.substr(11, 5) == text.substr(11, 5));
}

void check_date_key(const std::string& text) {
  auto d = parse_date_key(text);
  if (d) check(d->ok() && date_key(*d) == text);
}

void check_time_of_day(const std::string& text) {
  auto s = parse_time_of_day(text);
  if (!s) return;
  check(*s >= 0 && *s < 86400);
  auto again = std::to_string(*s / 3600) + ":" + std::to_string(*s / 60 % 60 + 100).substr(1) + ":" +
               std::to_string(*s % 60 + 100).substr(1);
  check(parse_time_of_day(again) == s);
}

bool link_shaped(const std::string& s) {
  if (s.empty() || s.front() == '-' || s.back() == '-' || s.find("--") != std::string::npos) return false;
  for (char c : s)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) return false;
  return true;
}

void check_slugs(const std::string& text) {
  if (is_valid_slug(text)) check(text.size() >= 3 && text.size() <= 80 && link_shaped(text));
  auto made = slug_from_name(text);
  if (made.empty()) return;
  check(made.size() <= 80 && link_shaped(made));
  check(slug_from_name(made) == made);
  if (made.size() >= 3) check(is_valid_slug(made));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > kMaxText) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  check_instant(text);
  check_date_key(text);
  check_time_of_day(text);
  check_slugs(text);
  return 0;
}
