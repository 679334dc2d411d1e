/*
 * Builds the lowercased host:port strings that a Host header must match exactly, and classifies
 * content types and caller addresses. serve fills both lists, and allows and is_loopback_name only
 * read them.
 */
#include "local-platform/http/request_guard.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace kuvari::local_platform::http {

namespace {

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
  return s;
}

std::string with_port(const std::string& host, int port) {
  // An unbracketed host containing a colon is an IPv6 literal: "::1" with 8080 gives "[::1]:8080".
  bool v6 = host.find(':') != std::string::npos && host.front() != '[';
  return lower(v6 ? fmt::format("[{}]:{}", host, port) : fmt::format("{}:{}", host, port));
}

// The match is exact after lowering, so a Host without the port or with another port is not
// allowed.
bool contains(const std::vector<std::string>& list, const std::string& host_header) {
  return std::find(list.begin(), list.end(), lower(host_header)) != list.end();
}

}  // namespace

void HostPolicy::serve(const std::string& host, int port) {
  for (const char* name : {"127.0.0.1", "localhost", "::1"}) {
    loopback_.push_back(with_port(name, port));
    hosts_.push_back(loopback_.back());
  }
  // A wildcard address is not a name anyone can send; the loopback names above still reach it.
  if (host != "0.0.0.0" && host != "::") hosts_.push_back(with_port(host, port));
}

bool HostPolicy::allows(const std::string& host_header) const {
  return contains(hosts_, host_header);
}

bool HostPolicy::is_loopback_name(const std::string& host_header) const {
  return contains(loopback_, host_header);
}

bool is_json_media_type(const std::string& content_type) {
  // Parameters after ';' and surrounding blanks are dropped: "Application/JSON; charset=utf-8"
  // becomes "application/json".
  auto type = lower(content_type.substr(0, content_type.find(';')));
  type.erase(0, type.find_first_not_of(" \t"));
  type.erase(type.find_last_not_of(" \t") + 1);
  if (type == "application/json") return true;
  auto slash = type.find('/');
  // Also accepts suffixed types such as application/problem+json.
  return slash != std::string::npos && type.size() > 5 && type.compare(type.size() - 5, 5, "+json") == 0;
}

std::string guessing_address(const std::string& remote_addr) {
  const auto& a = remote_addr;
  // Any 127.x address, ::1 and IPv4-mapped 127.x all collapse into the single key "loopback".
  if (a == "::1" || a.rfind("127.", 0) == 0 || a.rfind("::ffff:127.", 0) == 0) return "loopback";
  return a;
}

}  // namespace kuvari::local_platform::http
