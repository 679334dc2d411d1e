/*
 * Test client that speaks raw bytes over TCP to a server on the loopback address. It binds to a
 * chosen IPv4 source address, sends exact byte strings, and splits the reply stream into HTTP
 * answers by their head and Content-Length, keeping surplus bytes for the next read.
 */
#include "local-platform/testing/raw_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace kuvari::local_platform::testing {

RawClient::RawClient(const std::string& url, const std::string& from) {
  auto colon = url.rfind(':');
  int port = std::atoi(url.c_str() + colon + 1);
  fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  ::inet_pton(AF_INET, from.c_str(), &local.sin_addr);
  sockaddr_in server{};
  server.sin_family = AF_INET;
  server.sin_port = htons(static_cast<std::uint16_t>(port));
  ::inet_pton(AF_INET, "127.0.0.1", &server.sin_addr);
  if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
      ::connect(fd_, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0)
    throw std::runtime_error("raw client could not connect");
}

RawClient::~RawClient() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawClient::send(std::string_view bytes) {
  while (!bytes.empty()) {
    // Loops over partial sends; MSG_NOSIGNAL makes a closed peer return an error instead of
    // raising SIGPIPE.
    auto n = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

std::string RawClient::read_answer() {
  char buf[4096];
  while (true) {
    auto head_end = pending_.find("\r\n\r\n");
    if (head_end != std::string::npos) {
      std::size_t length = 0;
      auto at = pending_.find("\r\nContent-Length: ");
      // 18 is the length of the searched marker; the header is matched case-sensitively and only
      // inside the head, and without it the body is taken as empty.
      if (at != std::string::npos && at < head_end) length = std::strtoul(pending_.c_str() + at + 18, nullptr, 10);
      auto end = head_end + 4 + length;
      // Bytes past this answer stay in pending_ for the next call.
      if (pending_.size() >= end) {
        auto answer = pending_.substr(0, end);
        pending_.erase(0, end);
        return answer;
      }
    }
    auto n = ::recv(fd_, buf, sizeof buf, 0);
    // On close or error, whatever is buffered is returned, which may be a partial answer or empty.
    if (n <= 0) return std::exchange(pending_, std::string());
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

std::string RawClient::read_until_closed() {
  char buf[4096];
  while (true) {
    auto n = ::recv(fd_, buf, sizeof buf, 0);
    if (n <= 0) return std::exchange(pending_, std::string());
    pending_.append(buf, static_cast<std::size_t>(n));
  }
}

int status_of(const std::string& answer) {
  // "HTTP/1.1 404 Not Found" gives 404; any other start gives 0.
  if (answer.rfind("HTTP/1.1 ", 0) != 0) return 0;
  return std::atoi(answer.c_str() + 9);
}

}  // namespace kuvari::local_platform::testing
