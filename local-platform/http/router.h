#pragma once
// The HTTP library's routing and answers, fed one whole request at a time by the front: reading from the
// network is the front's job, so the library only ever reads from memory.
#include <httplib.h>

#include <string_view>

#include "local-platform/http/front.h"

namespace kuvari::local_platform::http {

class Router : public httplib::Server {
 public:
  // Routes one whole request and returns its whole answer. close: the request asked for it, or the library
  // could not read it.
  Front::Answer answer(std::string_view request, const Peer& peer);
};

// The status line and headers of a short JSON answer the front gives by itself.
std::string plain_answer(int status, const std::string& content_type, const std::string& body,
                         const httplib::Headers& headers);

}  // namespace kuvari::local_platform::http
