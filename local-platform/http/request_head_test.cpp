// Framing a request from the bytes received so far: where it ends, and which heads and bodies are refused.
#include "local-platform/http/request_head.h"

#include <gtest/gtest.h>

#include <string>

namespace kuvari::local_platform::http {
namespace {

// Builds count header lines "X-H<i>: " followed by value_size 'v's, e.g. headers(2) gives "X-H0:
// v\r\nX-H1: v\r\n".
std::string headers(int count, std::size_t value_size = 1) {
  std::string out;
  for (int i = 0; i < count; ++i) out += "X-H" + std::to_string(i) + ": " + std::string(value_size, 'v') + "\r\n";
  return out;
}

// With the default limits, 100 header lines pass and 101 fail. The 40-KB head (20 lines of about 2
// KB) and the 40000-byte unfinished line both exceed 32 KiB. A 9000000-byte length exceeds 8 MiB +
// 64 KiB = 8454144.
TEST(RequestHead, FramingAndLimitsOfTheHead) {
  HeadLimits limits;
  struct Case {
    const char* label;
    std::string bytes;
    HeadStatus status;
  };
  // Neither prefix ends with the empty line, so a case must append "\r\n" for a complete head.
  const std::string get = "GET /v1/x?a=1 HTTP/1.1\r\nHost: h\r\n";
  const std::string put = "PUT /v1/x HTTP/1.1\r\nHost: h\r\n";
  const Case cases[] = {
      {"a head still arriving", get, HeadStatus::incomplete},
      {"a whole head", get + "\r\n", HeadStatus::complete},
      {"100 header lines", "GET / HTTP/1.1\r\n" + headers(100) + "\r\n", HeadStatus::complete},
      {"101 header lines", "GET / HTTP/1.1\r\n" + headers(101) + "\r\n", HeadStatus::too_large},
      {"a flood still arriving is refused before it ends", "GET / HTTP/1.1\r\n" + headers(500), HeadStatus::too_large},
      {"a head over 32 KiB", "GET / HTTP/1.1\r\n" + headers(20, 2000) + "\r\n", HeadStatus::too_large},
      {"a long line still arriving", "GET / HTTP/1.1\r\nX: " + std::string(40000, 'a'), HeadStatus::too_large},
      {"no version", "GET /\r\nHost: h\r\n\r\n", HeadStatus::malformed},
      {"an unknown version", "GET / HTTP/2.0\r\n\r\n", HeadStatus::malformed},
      {"a folded header line", get + " folded\r\n\r\n", HeadStatus::malformed},
      {"a line without a colon", get + "nocolon\r\n\r\n", HeadStatus::malformed},
      {"a length that is not a number", put + "Content-Length: 12x\r\n\r\n", HeadStatus::malformed},
      {"a negative length", put + "Content-Length: -1\r\n\r\n", HeadStatus::malformed},
      {"two different lengths", put + "Content-Length: 1\r\nContent-Length: 2\r\n\r\n", HeadStatus::malformed},
      {"the same length twice", put + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n", HeadStatus::complete},
      {"both framings", put + "Content-Length: 2\r\nTransfer-Encoding: chunked\r\n\r\n", HeadStatus::malformed},
      {"an encoding other than chunked", put + "Transfer-Encoding: gzip, chunked\r\n\r\n",
       HeadStatus::unsupported_encoding},
      {"a body over the limit", put + "Content-Length: 9000000\r\n\r\n", HeadStatus::body_too_large},
      {"a length beyond 64 bits", put + "Content-Length: 99999999999999999999999\r\n\r\n", HeadStatus::malformed},
  };
  for (const auto& c : cases) {
    // A fresh head per case, so no field carries over between cases.
    RequestHead head;
    EXPECT_EQ(read_head(c.bytes, limits, head), c.status) << c.label;
  }
}

TEST(RequestHead, ReadsWhatTheFrontNeeds) {
  HeadLimits limits;
  RequestHead head;
  std::string bytes =
      "POST /auth/v1/token?grant_type=password HTTP/1.1\r\nhost: h\r\ncontent-length: 5\r\norigin: kuvari://app\r\n"
      "expect: 100-Continue\r\nconnection: keep-alive, Close\r\n\r\nhello";
  ASSERT_EQ(read_head(bytes, limits, head), HeadStatus::complete);
  // size covers the head up to and including the empty line, leaving out the 5-byte body "hello".
  EXPECT_EQ(head.size, bytes.size() - 5);
  EXPECT_EQ(head.method, "POST");
  // The expected path leaves out the query string.
  EXPECT_EQ(head.path, "/auth/v1/token");
  EXPECT_EQ(head.content_length, 5u);
  EXPECT_EQ(head.origin, "kuvari://app");
  EXPECT_TRUE(head.expect_continue);
  // "Close" anywhere in the Connection list, in any case, is expected to set close.
  EXPECT_TRUE(head.close);
  EXPECT_FALSE(head.chunked);

  // The same head is reused, so these checks expect each call to set close itself rather than keep
  // the earlier value.
  ASSERT_EQ(read_head("GET / HTTP/1.0\r\n\r\n", limits, head), HeadStatus::complete);
  EXPECT_TRUE(head.close);
  ASSERT_EQ(read_head("GET / HTTP/1.0\r\nConnection: keep-alive\r\n\r\n", limits, head), HeadStatus::complete);
  EXPECT_FALSE(head.close);
  ASSERT_EQ(read_head("PUT / HTTP/1.1\r\nTransfer-Encoding: Chunked\r\n\r\n", limits, head), HeadStatus::complete);
  EXPECT_TRUE(head.chunked);
}

// In the first case, end is 32: 3 + 7 for the first chunk, 9 + 8 for the second, then 3 + 2 for
// the last chunk and the empty line. The trailing "NEXT" is left out. For size limits, 0x800000 =
// 8388608 fits under 8454144, while 0x900000 = 9437184 does not.
TEST(RequestHead, ChunkedBodiesEndWhereTheirLastChunkAndTrailersEnd) {
  HeadLimits limits;
  struct Case {
    const char* label;
    std::string body;
    ChunkedBody::Status status;
    std::size_t end;
  };
  const Case cases[] = {
      {"two chunks and the last", "5\r\nhello\r\n6;ext=1\r\n world\r\n0\r\n\r\nNEXT", ChunkedBody::Status::complete,
       32},
      {"trailers", "1\r\na\r\n0\r\nX-T: 1\r\n\r\n", ChunkedBody::Status::complete, 19},
      {"upper-case hex", "A\r\n0123456789\r\n0\r\n\r\n", ChunkedBody::Status::complete, 20},
      {"a chunk still arriving", "5\r\nhel", ChunkedBody::Status::incomplete, 0},
      {"no last chunk yet", "5\r\nhello\r\n", ChunkedBody::Status::incomplete, 0},
      {"a size that is not hex", "zz\r\nhello\r\n0\r\n\r\n", ChunkedBody::Status::malformed, 0},
      {"data longer than its size", "2\r\nhello\r\n0\r\n\r\n", ChunkedBody::Status::malformed, 0},
      {"a size line that never ends", std::string(2000, '1'), ChunkedBody::Status::malformed, 0},
      {"chunks adding up past the limit", "800000\r\n", ChunkedBody::Status::incomplete, 0},
      {"one chunk past the limit", "900000\r\n", ChunkedBody::Status::too_large, 0},
      {"a size beyond 64 bits", "fffffffffffffffff\r\n", ChunkedBody::Status::malformed, 0},
      {"too many trailers", "0\r\n" + headers(101) + "\r\n", ChunkedBody::Status::too_large, 0},
  };
  for (const auto& c : cases) {
    ChunkedBody body(limits);
    auto status = body.advance(c.body);
    EXPECT_EQ(status, c.status) << c.label;
    // end() is checked only for complete bodies, since the expected end of other cases is unused.
    if (status == ChunkedBody::Status::complete) {
      EXPECT_EQ(body.end(), c.end) << c.label;
    }
  }
}

TEST(RequestHead, AChunkedBodyArrivingInPiecesIsFollowedWithoutRereading) {
  HeadLimits limits;
  ChunkedBody body(limits);
  const std::string whole = "4\r\nabcd\r\n3\r\nefg\r\n0\r\n\r\n";
  std::string seen;
  // Each call sees one more byte of the same stream, and every prefix short of the last byte must
  // stay incomplete.
  for (std::size_t i = 0; i + 1 < whole.size(); ++i) {
    seen += whole[i];
    ASSERT_EQ(body.advance(seen), ChunkedBody::Status::incomplete) << i;
  }
  seen += whole.back();
  ASSERT_EQ(body.advance(seen), ChunkedBody::Status::complete);
  EXPECT_EQ(body.end(), whole.size());

  // Several chunks adding up past the limit are refused once the total passes it.
  ChunkedBody big(limits);
  // 0x100000 is exactly this 1 MiB chunk. Eight chunks total 8388608 and are still allowed; the
  // ninth brings the total to 9437184 and must be refused, within the loop's 10 rounds.
  std::string chunk(1024 * 1024, 'x');
  std::string stream;
  ChunkedBody::Status status = ChunkedBody::Status::incomplete;
  for (int i = 0; i < 10 && status == ChunkedBody::Status::incomplete; ++i) {
    stream += "100000\r\n" + chunk + "\r\n";
    status = big.advance(stream);
  }
  EXPECT_EQ(status, ChunkedBody::Status::too_large);
}

}  // namespace
}  // namespace kuvari::local_platform::http
