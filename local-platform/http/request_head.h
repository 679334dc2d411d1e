#pragma once
// Where one HTTP/1.1 request ends in the bytes received so far, under the limits on its head and body.
// Only framing: the request itself is parsed by the HTTP library once it has arrived whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kuvari::local_platform::http {

struct HeadLimits {
  std::size_t max_header_count = 100;
  std::size_t max_head_bytes = 32 * 1024;
  std::size_t max_body_bytes = 8 * 1024 * 1024 + 64 * 1024;
};

// What the head of a request says about its framing and its connection.
struct RequestHead {
  std::size_t size = 0;  // request line, header lines and the empty line
  std::string method, path, origin;
  bool chunked = false;
  std::uint64_t content_length = 0;
  bool expect_continue = false;
  bool close = false;  // Connection: close, or HTTP/1.0 without keep-alive
};

enum class HeadStatus { incomplete, complete, too_large, malformed, body_too_large, unsupported_encoding };

// Reads the head at the start of bytes. Header lines are counted as they arrive, so a flood is refused once
// it passes a limit, before it ends.
HeadStatus read_head(std::string_view bytes, const HeadLimits& limits, RequestHead& head);

// Follows a chunked body across reads without going over bytes already seen.
class ChunkedBody {
 public:
  enum class Status { incomplete, complete, too_large, malformed };
  explicit ChunkedBody(const HeadLimits& limits) : limits_(limits) {}
  // body: everything received after the head so far. On complete, end() is where the request ends in it.
  Status advance(std::string_view body);
  std::size_t end() const { return pos_; }

 private:
  enum class Phase { size_line, data, data_end, trailer };
  HeadLimits limits_;
  Phase phase_ = Phase::size_line;
  std::size_t pos_ = 0;
  std::uint64_t remaining_ = 0;
  std::uint64_t total_ = 0;
  std::size_t trailers_ = 0;
};

}  // namespace kuvari::local_platform::http
