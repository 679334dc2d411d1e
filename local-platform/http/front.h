#pragma once
// The connection front of the platform: one thread that accepts, reads each request whole under deadlines and
// limits, and writes each answer, and a pool of workers that only turn a whole request into its answer. A slow,
// idle or flooding client therefore costs a socket and a bounded buffer, never a worker.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "local-platform/http/request_head.h"

namespace kuvari::local_platform::http {

struct FrontLimits {
  HeadLimits head;
  std::chrono::milliseconds idle{5000};         // a kept-alive connection with no request yet
  std::chrono::milliseconds head_time{10000};   // from a request's first byte to the end of its head
  std::chrono::milliseconds body_time{30000};   // from the end of the head to the end of the body
  std::chrono::milliseconds write_time{30000};  // for the client to take an answer
  std::chrono::milliseconds linger{2000};       // reading what a refused client still sends, before closing
  std::chrono::milliseconds stop_grace{5000};   // for running handlers when the platform stops
  std::size_t per_peer = 16;                    // connections of one address
  std::size_t max_connections = 4096;
  std::size_t workers = 16;
  std::size_t max_queued = 256;  // whole requests waiting for a worker; more answer 503
};

struct Peer {
  std::string ip;
  int port = 0;
  std::string local_ip;
  int local_port = 0;
};

class Front {
 public:
  struct Answer {
    std::string bytes;
    bool close = false;
  };
  // Runs on a worker: one whole request in, its whole answer out.
  using Dispatch = std::function<Answer(std::string_view request, const Peer& peer)>;
  // The answer the front gives by itself (status, message, Retry-After seconds or 0, the head when it was read).
  using Refuse =
      std::function<std::string(int status, const std::string& message, int retry_after, const RequestHead* head)>;

  Front(FrontLimits limits, Dispatch dispatch, Refuse refuse);
  ~Front();
  Front(const Front&) = delete;
  Front& operator=(const Front&) = delete;

  // Binds and listens; returns the port (a free one for port 0). Throws when it cannot.
  int listen(const std::string& host, int port);
  // Serves until stop(). Returns false when handlers were still running at the stop's deadline: their threads
  // are joined only when the front is destroyed, so a process in a hurry exits without destroying it.
  bool run();
  // From any thread, signal handlers excepted.
  void stop();

 private:
  struct Loop;
  FrontLimits limits_;
  Dispatch dispatch_;
  Refuse refuse_;
  std::unique_ptr<Loop> loop_;
};

}  // namespace kuvari::local_platform::http
