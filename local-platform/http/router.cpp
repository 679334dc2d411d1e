/*
 * Runs the HTTP library's request handling over bytes already in memory, so the library never
 * touches a socket. Router::answer wraps the request and peer in a MemoryStream and hands it to
 * process_request. The stream serves reads from the request bytes and collects every write in out.
 * Router::answer returns that text with a close flag. plain_answer builds a whole answer, with a
 * reason phrase from a small table and Connection: close, for the statuses the front answers by
 * itself.
 */
#include "local-platform/http/router.h"

#include <fmt/format.h>

namespace kuvari::local_platform::http {

namespace {

// Compared byte for byte against a write, so only this exact interim answer is dropped.
constexpr std::string_view kInterimContinue = "HTTP/1.1 100 Continue\r\n\r\n";

// A request already in memory, and its answer collected in memory.
class MemoryStream : public httplib::Stream {
 public:
  // Both the request bytes and the peer are held by reference, so the caller's request buffer and
  // Peer must outlive the stream; in Router::answer they are that call's own arguments.
  MemoryStream(std::string_view in, const Peer& peer) : in_(in), peer_(peer) {}

  // Readable until every request byte has been handed out; after that the library sees end of
  // input.
  bool is_readable() const override { return pos_ < in_.size(); }
  bool is_writable() const override { return true; }
  // Copies at most what is left, e.g. 10 bytes left and a 4096-byte buffer gives 10, and 0 once
  // the request is used up.
  ssize_t read(char* ptr, size_t size) override {
    auto n = std::min(size, in_.size() - pos_);
    std::copy_n(in_.data() + pos_, n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }
  // The interim answer is dropped only when it is the very first write, so a later write with the
  // same bytes still reaches out.
  ssize_t write(const char* ptr, size_t size) override {
    // The front read the whole body before the library saw the request: its interim answer went out then.
    if (out.empty() && std::string_view(ptr, size) == kInterimContinue) return static_cast<ssize_t>(size);
    out.append(ptr, size);
    return static_cast<ssize_t>(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.ip;
    port = peer_.port;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = peer_.local_ip;
    port = peer_.local_port;
  }
  // No socket: nothing may wait on one from here.
  socket_t socket() const override { return INVALID_SOCKET; }

  std::string out;

 private:
  std::string_view in_;
  std::size_t pos_ = 0;
  const Peer& peer_;
};

// Statuses missing from the table, e.g. 409, get the phrase "Error".
const char* reason(int status) {
  switch (status) {
    case 400:
      return "Bad Request";
    case 408:
      return "Request Timeout";
    case 413:
      return "Payload Too Large";
    case 431:
      return "Request Header Fields Too Large";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    case 507:
      return "Insufficient Storage";
    default:
      return "Error";
  }
}

}  // namespace

// The connection is closed when the library reports it closed or when it could not process the
// request at all.
Front::Answer Router::answer(std::string_view request, const Peer& peer) {
  MemoryStream stream(request, peer);
  bool closed = false;
  bool ok = process_request(stream, false, closed, nullptr);
  return {std::move(stream.out), closed || !ok};
}

// Content-Length is taken from body.size(), and the caller's headers follow the fixed ones; e.g.
// status 413 with body "{}" starts "HTTP/1.1 413 Payload Too Large" and has Content-Length: 2.
std::string plain_answer(int status, const std::string& content_type, const std::string& body,
                         const httplib::Headers& headers) {
  auto text = fmt::format("HTTP/1.1 {} {}\r\nContent-Type: {}\r\nContent-Length: {}\r\nConnection: close\r\n", status,
                          reason(status), content_type, body.size());
  for (const auto& [name, value] : headers) text += fmt::format("{}: {}\r\n", name, value);
  return text + "\r\n" + body;
}

}  // namespace kuvari::local_platform::http
