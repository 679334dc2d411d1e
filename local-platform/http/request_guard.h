#pragma once
// Checks on who a request is really meant for: the Host it names and the kind of body it carries.
#include <string>
#include <vector>

namespace kuvari::local_platform::http {

// The Host values this server answers to: 127.0.0.1, localhost and [::1] (loopback names) plus --host's name,
// each with the bound port. Pages of other sites that rebind a name to this machine carry their own Host.
class HostPolicy {
 public:
  void serve(const std::string& host, int port);
  bool allows(const std::string& host_header) const;
  bool is_loopback_name(const std::string& host_header) const;

 private:
  std::vector<std::string> hosts_, loopback_;
};

// The address that guessing limits count a caller under: every loopback address is one caller, since any local
// program can pick among them.
std::string guessing_address(const std::string& remote_addr);

// application/json or any +json type, parameters ignored.
bool is_json_media_type(const std::string& content_type);

}  // namespace kuvari::local_platform::http
