/*
 * Parses an HTTP/1.1 request head from a buffer that may still be partial, and walks a chunked
 * body in place without copying it. read_head answers incomplete until the blank line arrives,
 * unless the bytes so far already break a limit. After that it fills RequestHead with the method,
 * path, framing and connection flags. ChunkedBody keeps its position, phase and running total
 * between calls, so each call resumes where the last one stopped.
 */
#include "local-platform/http/request_head.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kuvari::local_platform::http {

namespace {

constexpr std::string_view kCrlf = "\r\n";
// A chunk-size line is a few hex digits and perhaps an extension; anything longer is not a client's.
constexpr std::size_t kMaxChunkLine = 1024;

bool same_ascii_text(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string_view trim_blanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool has_token(std::string_view list, std::string_view token) {
  while (!list.empty()) {
    auto comma = list.find(',');
    if (same_ascii_text(trim_blanks(list.substr(0, comma)), token)) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

std::size_t count_lines(std::string_view s) {
  return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n'));
}

}  // namespace

HeadStatus read_head(std::string_view bytes, const HeadLimits& limits, RequestHead& head) {
  auto end = bytes.find("\r\n\r\n");
  if (end == std::string_view::npos) {
    // Lines so far, less the request line: a flood is refused while it is still arriving.
    auto lines = count_lines(bytes);
    // With a limit of 100 headers, the request line plus 101 header lines give 102 newlines, more
    // than 101, so the head is refused before its blank line comes.
    if (bytes.size() > limits.max_head_bytes || lines > limits.max_header_count + 1) return HeadStatus::too_large;
    return HeadStatus::incomplete;
  }
  // Reset first so that nothing from a previous use of head survives.
  head = RequestHead{};
  head.size = end + 4;
  if (head.size > limits.max_head_bytes) return HeadStatus::too_large;
  // The text keeps the last header's CRLF, so every line below ends in one and the search for it
  // never fails.
  auto text = bytes.substr(0, end + 2);
  if (count_lines(text) > limits.max_header_count + 1) return HeadStatus::too_large;

  auto line_end = text.find(kCrlf);
  auto request_line = text.substr(0, line_end);
  auto sp1 = request_line.find(' ');
  // The first and last spaces split method, target and version; a line with a single space fails
  // because both searches find it.
  auto sp2 = request_line.rfind(' ');
  if (sp1 == std::string_view::npos || sp2 == sp1 || sp1 == 0) return HeadStatus::malformed;
  head.method = std::string(request_line.substr(0, sp1));
  auto target = request_line.substr(sp1 + 1, sp2 - sp1 - 1);
  head.path = std::string(target.substr(0, target.find('?')));
  auto version = request_line.substr(sp2 + 1);
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return HeadStatus::malformed;

  bool has_length = false, keep_alive = false, has_encoding = false;
  std::string_view encoding;
  auto rest = text.substr(line_end + 2);
  while (!rest.empty()) {
    auto eol = rest.find(kCrlf);
    auto line = rest.substr(0, eol);
    rest.remove_prefix(eol + 2);
    auto colon = line.find(':');
    // A folded or nameless line could be read differently by another parser: refused outright.
    if (colon == std::string_view::npos || colon == 0 || line.front() == ' ' || line.front() == '\t')
      return HeadStatus::malformed;
    auto name = line.substr(0, colon);
    auto value = trim_blanks(line.substr(colon + 1));
    if (same_ascii_text(name, "Content-Length")) {
      std::uint64_t n = 0;
      auto [p, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
      if (value.empty() || ec != std::errc() || p != value.data() + value.size()) return HeadStatus::malformed;
      // A repeated Content-Length is accepted only when it repeats the same number.
      if (has_length && n != head.content_length) return HeadStatus::malformed;
      has_length = true;
      head.content_length = n;
    } else if (same_ascii_text(name, "Transfer-Encoding")) {
      if (has_encoding) return HeadStatus::unsupported_encoding;
      has_encoding = true;
      encoding = value;
    } else if (same_ascii_text(name, "Connection")) {
      // Connection tokens accumulate across lines: a close in any of them closes the connection.
      head.close = head.close || has_token(value, "close");
      keep_alive = keep_alive || has_token(value, "keep-alive");
    } else if (same_ascii_text(name, "Expect")) {
      head.expect_continue = same_ascii_text(value, "100-continue");
    } else if (same_ascii_text(name, "Origin")) {
      head.origin = std::string(value);
    }
  }
  if (version == "HTTP/1.0" && !keep_alive) head.close = true;
  if (has_encoding) {
    if (!same_ascii_text(encoding, "chunked")) return HeadStatus::unsupported_encoding;
    // Both framings at once is how requests are smuggled past a front.
    if (has_length) return HeadStatus::malformed;
    head.chunked = true;
  }
  // Only a declared length can be refused here, before any body byte is read; ChunkedBody bounds a
  // chunked body as it walks it.
  if (head.content_length > limits.max_body_bytes) return HeadStatus::body_too_large;
  return HeadStatus::complete;
}

// pos_ indexes body from its start, so each call must pass the same bytes, perhaps extended. The
// walk goes size line, data, closing CRLF and back, until a zero size leads to the trailer.
ChunkedBody::Status ChunkedBody::advance(std::string_view body) {
  while (true) {
    // Framing adds bytes to the data, so consumption may reach the body limit plus the head limit
    // before the walk gives up.
    if (pos_ > limits_.max_body_bytes + limits_.max_head_bytes) return Status::too_large;
    auto avail = body.substr(pos_);
    switch (phase_) {
      case Phase::size_line: {
        auto eol = avail.find(kCrlf);
        if (eol == std::string_view::npos) return avail.size() > kMaxChunkLine ? Status::malformed : Status::incomplete;
        if (eol > kMaxChunkLine) return Status::malformed;
        // A chunk extension after ';' is ignored; when there is none, find gives npos and min
        // keeps the line end.
        auto digits = avail.substr(0, std::min(eol, avail.find(';')));
        digits = trim_blanks(digits);
        std::uint64_t size = 0;
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), size, 16);
        if (digits.empty() || ec != std::errc() || p != digits.data() + digits.size()) return Status::malformed;
        pos_ += eol + 2;
        // The allowance is the limit minus what has been read, clamped so it cannot wrap: with a
        // limit of 1000 and 900 read, a chunk of c8 (200) is refused.
        if (size > limits_.max_body_bytes - std::min(total_, limits_.max_body_bytes)) return Status::too_large;
        total_ += size;
        remaining_ = size;
        phase_ = size == 0 ? Phase::trailer : Phase::data;
        break;
      }
      case Phase::data: {
        auto n = std::min<std::uint64_t>(remaining_, avail.size());
        pos_ += n;
        remaining_ -= n;
        // Partial data is consumed as it arrives, so a later call only waits for the rest.
        if (remaining_ > 0) return Status::incomplete;
        phase_ = Phase::data_end;
        break;
      }
      case Phase::data_end:
        if (avail.size() < 2) return Status::incomplete;
        if (avail.substr(0, 2) != kCrlf) return Status::malformed;
        pos_ += 2;
        phase_ = Phase::size_line;
        break;
      case Phase::trailer: {
        auto eol = avail.find(kCrlf);
        if (eol == std::string_view::npos)
          return avail.size() > limits_.max_head_bytes ? Status::too_large : Status::incomplete;
        pos_ += eol + 2;
        // An empty line after the zero chunk ends the body; each line before it is a trailer,
        // counted against the header limit.
        if (eol == 0) return Status::complete;
        if (++trailers_ > limits_.max_header_count) return Status::too_large;
        break;
      }
    }
  }
}

}  // namespace kuvari::local_platform::http
