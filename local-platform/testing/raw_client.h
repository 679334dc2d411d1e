#pragma once
// A bare TCP client for tests that need to see bytes as they are sent: partial requests, floods, and the exact
// bytes of an answer's head.
#include <string>
#include <string_view>

namespace kuvari::local_platform::testing {

class RawClient {
 public:
  // url: the platform's http://host:port; from: the loopback address to connect from.
  explicit RawClient(const std::string& url, const std::string& from = "127.0.0.1");
  ~RawClient();
  RawClient(const RawClient&) = delete;
  RawClient& operator=(const RawClient&) = delete;

  // False once the server closed or reset the connection.
  bool send(std::string_view bytes);
  // One answer: its head and a Content-Length body; an interim 1xx answer counts as one. Empty when the
  // server closed the connection first.
  std::string read_answer();
  // Everything until the server closes the connection.
  std::string read_until_closed();

 private:
  int fd_ = -1;
  std::string pending_;
};

// The status code of an answer read by RawClient (0 when there is none).
int status_of(const std::string& answer);

}  // namespace kuvari::local_platform::testing
