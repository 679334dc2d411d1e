/*
 * Serves HTTP/1.1 over a single epoll loop. It accepts connections, reads each request head and
 * body (Content-Length or chunked), and hands the complete request to a worker pool that calls
 * dispatch_. Workers queue their answers under a mutex and wake the loop through an eventfd. The
 * loop then writes each answer and either keeps the connection for the next request or drains and
 * closes it. Every time limit is an entry in an ordered deadline set that also sets epoll_wait's
 * timeout. Connection caps, overall and per peer address, evict the longest-idle connection before
 * refusing. listen binds and registers the listener; run serves until stop is called.
 */
#include "local-platform/http/front.h"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <optional>
#include <set>
#include <stdexcept>
#include <unordered_map>

#include "local-platform/http/errors.h"
#include "local-platform/http/worker_pool.h"

namespace kuvari::local_platform::http {

namespace {

using Clock = std::chrono::steady_clock;
// epoll data carries an id, not a descriptor. Ids 0 and 1 are kept for the listener and the
// eventfd, and connections start at 2 (next_id), so the three never collide.
constexpr std::uint64_t kListenId = 0;
constexpr std::uint64_t kWakeId = 1;
constexpr std::size_t kReadChunk = 16 * 1024;
// Bytes read from one connection before the loop turns to the others.
constexpr std::size_t kReadTurn = 256 * 1024;
// File descriptors kept for the database, media files and the log beside the connections.
constexpr rlim_t kSpareDescriptors = 256;
// Sent at most once per request, and only when the client asked for it.
constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";

const char* kTooManyFromPeer = "Conexões demais a partir deste endereço. Tente novamente em instantes.";
const char* kServerBusy = "O servidor está ocupado. Tente novamente em instantes.";
const char* kSlowRequest = "A requisição demorou demais para chegar.";
const char* kHeadTooLarge = "Cabeçalhos da requisição grandes demais.";
const char* kMalformed = "Requisição inválida.";
const char* kEncoding = "Codificação do corpo não suportada.";

// Returns numeric address text and stores the port. For other address families it returns "" and
// leaves `port` unchanged.
std::string address_text(const sockaddr_storage& a, int& port) {
  char buf[INET6_ADDRSTRLEN] = {};
  if (a.ss_family == AF_INET) {
    auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    ::inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
    port = ntohs(v4->sin_port);
  } else if (a.ss_family == AF_INET6) {
    auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
    ::inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
    port = ntohs(v6->sin6_port);
  }
  return buf;
}

// Each connection is a small state machine; only the loop thread touches it.
enum class ConnState { idle, head, body, processing, writing, draining };

// `in` holds received bytes not yet dispatched, possibly including the start of a pipelined
// request. `out` and `out_done` track a partly sent answer. `deadline` mirrors this connection's
// entry in Loop::deadlines.
struct Conn {
  std::uint64_t id = 0;
  int fd = -1;
  Peer peer;
  ConnState state = ConnState::idle;
  std::string in;
  std::optional<RequestHead> head;
  std::optional<ChunkedBody> chunked;
  bool continue_sent = false;
  std::string out;
  std::size_t out_done = 0;
  bool close_after = false;
  bool gone = false;  // the client hung up while its request was with a worker
  Clock::time_point idle_since;
  std::optional<Clock::time_point> deadline;
};

}  // namespace

// Owns all loop state. Only the loop thread touches conns, by_peer and deadlines; done is the only
// member shared with workers.
struct Front::Loop {
  Front& front;
  int epoll = -1, wake = -1, listener = -1;
  std::atomic<bool> stopping{false};
  std::size_t max_connections;
  std::unordered_map<std::uint64_t, Conn> conns;
  // Connection ids per peer address, used for the per-peer cap and for evicting within one peer.
  std::unordered_map<std::string, std::vector<std::uint64_t>> by_peer;
  // Ordered by time, then id, so begin() is the next expiry and equal times never clash.
  std::set<std::pair<Clock::time_point, std::uint64_t>> deadlines;
  std::uint64_t next_id = 2;
  // Set while the listener is unregistered after descriptor exhaustion; expire re-registers it
  // once the time has passed.
  std::optional<Clock::time_point> accept_paused_until;
  std::mutex done_mutex;
  std::deque<std::pair<std::uint64_t, Answer>> done;
  // Last: destroyed first, so no worker outlives what it reports to.
  std::unique_ptr<WorkerPool> pool;

  // The eventfd is registered before the pool exists, so the first notify from any worker already
  // wakes the loop.
  explicit Loop(Front& f) : front(f), max_connections(f.limits_.max_connections) {
    epoll = ::epoll_create1(EPOLL_CLOEXEC);
    wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (epoll < 0 || wake < 0) throw std::runtime_error("could not set up the connection loop");
    watch(wake, kWakeId, EPOLLIN, EPOLL_CTL_ADD);
    pool = std::make_unique<WorkerPool>(f.limits_.workers, f.limits_.max_queued);
  }

  ~Loop() {
    pool.reset();
    for (auto& [id, c] : conns) ::close(c.fd);
    if (listener >= 0) ::close(listener);
    ::close(wake);
    ::close(epoll);
  }

  // Errors from epoll_ctl are not checked; the id in data.u64 is how events find their connection
  // in conns.
  void watch(int fd, std::uint64_t id, std::uint32_t events, int op) {
    epoll_event ev{};
    ev.events = events;
    ev.data.u64 = id;
    ::epoll_ctl(epoll, op, fd, &ev);
  }

  // Increments the eventfd counter; any nonzero count makes it readable, so the write result can
  // be ignored.
  void notify() {
    std::uint64_t one = 1;
    [[maybe_unused]] auto n = ::write(wake, &one, sizeof one);
  }

  // All deadline changes go through here so the set and c.deadline stay in step. Because
  // close_conn clears the entry first, expire never meets an id missing from conns.
  void set_deadline(Conn& c, std::optional<Clock::time_point> when) {
    if (c.deadline) deadlines.erase({*c.deadline, c.id});
    c.deadline = when;
    if (when) deadlines.insert({*when, c.id});
  }

  // Unknown ids are ignored. Removing the id from by_peer, and dropping the list once it is empty,
  // keeps the per-peer count accurate.
  void close_conn(std::uint64_t id) {
    auto it = conns.find(id);
    if (it == conns.end()) return;
    auto& c = it->second;
    set_deadline(c, std::nullopt);
    ::epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
    ::close(c.fd);
    auto peer = by_peer.find(c.peer.ip);
    if (peer != by_peer.end()) {
      std::erase(peer->second, id);
      if (peer->second.empty()) by_peer.erase(peer);
    }
    conns.erase(it);
  }

  // Makes room by closing the connection idle the longest (among ids, or among all): an idle kept-alive
  // connection may be closed at any time, and its client opens another when it needs one.
  bool evict_idle(const std::vector<std::uint64_t>* ids) {
    // Only idle connections with nothing buffered qualify, so a partly received request is never
    // dropped to make room. Returns false when none qualify.
    std::optional<std::uint64_t> oldest;
    auto consider = [&](const Conn& c) {
      if (c.state == ConnState::idle && c.in.empty() && (!oldest || c.idle_since < conns.at(*oldest).idle_since))
        oldest = c.id;
    };
    if (ids) {
      for (auto id : *ids) consider(conns.at(id));
    } else {
      for (const auto& [id, c] : conns) consider(c);
    }
    if (!oldest) return false;
    close_conn(*oldest);
    return true;
  }

  // A refusal at the door: the client has sent nothing yet, so closing right after loses nothing.
  void refuse_at_door(int fd, const char* message) {
    // Best effort: the send does not block, its result is ignored, and refuse_ is given
    // retry-after 1 and no request head.
    auto text = front.refuse_(503, message, 1, nullptr);
    [[maybe_unused]] auto n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    ::shutdown(fd, SHUT_WR);
    ::close(fd);
  }

  // Accepts until the listener has nothing left, so one wake takes every pending connection.
  void accept_all() {
    while (true) {
      sockaddr_storage addr{};
      socklen_t len = sizeof addr;
      int fd = ::accept4(listener, reinterpret_cast<sockaddr*>(&addr), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) {
        // Each time, an idle connection is evicted to free a descriptor and accepting continues.
        // If none can be evicted, the listener is removed from epoll for 100 ms, because a
        // level-triggered listener would otherwise wake the loop forever.
        if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
          // Out of descriptors: stop accepting for a moment instead of spinning on the listener.
          if (!evict_idle(nullptr)) {
            ::epoll_ctl(epoll, EPOLL_CTL_DEL, listener, nullptr);
            accept_paused_until = Clock::now() + std::chrono::milliseconds(100);
            return;
          }
          continue;
        }
        return;  // EAGAIN, or a connection that went away before we took it
      }
      Peer peer;
      peer.ip = address_text(addr, peer.port);
      sockaddr_storage local{};
      len = sizeof local;
      if (::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &len) == 0)
        peer.local_ip = address_text(local, peer.local_port);
      // The overall cap is checked before the per-peer cap; each tries eviction (overall, then
      // within the peer) before refusing with 503.
      if (conns.size() >= max_connections && !evict_idle(nullptr)) {
        refuse_at_door(fd, kServerBusy);
        continue;
      }
      // operator[] creates the peer's list on first sight; `mine` is read only for the count.
      auto& mine = by_peer[peer.ip];
      if (mine.size() >= front.limits_.per_peer && !evict_idle(&mine)) {
        refuse_at_door(fd, kTooManyFromPeer);
        continue;
      }
      // Nagle's delay is turned off so small answers and 100 Continue go out immediately.
      int one = 1;
      ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
      auto id = next_id++;
      by_peer[peer.ip].push_back(id);
      auto& c = conns[id];
      c.id = id;
      c.fd = fd;
      c.peer = std::move(peer);
      c.idle_since = Clock::now();
      set_deadline(c, c.idle_since + front.limits_.idle);
      // A new connection starts idle with the idle deadline and waits for readable data or a peer
      // half-close.
      watch(fd, id, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_ADD);
    }
  }

  // Drops buffered input and always closes after writing. The parsed head, when known, is passed
  // to refuse_ so the refusal can be built with it.
  void refuse(Conn& c, int status, const std::string& message, int retry_after = 0) {
    c.in.clear();
    c.out = front.refuse_(status, message, retry_after, c.head ? &*c.head : nullptr);
    c.out_done = 0;
    c.close_after = true;
    c.state = ConnState::writing;
    set_deadline(c, Clock::now() + front.limits_.write_time);
    flush(c);
  }

  // Sends until the socket would block, then waits for EPOLLOUT instead of input. A send that
  // fails or returns 0 closes the connection; EINTR retries.
  void flush(Conn& c) {
    while (c.out_done < c.out.size()) {
      auto n = ::send(c.fd, c.out.data() + c.out_done, c.out.size() - c.out_done, MSG_NOSIGNAL);
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        watch(c.fd, c.id, EPOLLOUT, EPOLL_CTL_MOD);
        return;
      }
      if (n <= 0) {
        if (n < 0 && errno == EINTR) continue;
        close_conn(c.id);
        return;
      }
      c.out_done += static_cast<std::size_t>(n);
    }
    c.out.clear();
    c.out.shrink_to_fit();
    c.out_done = 0;
    if (c.close_after) {
      // Read what the client still sends for a moment, so closing does not reset the answer away.
      ::shutdown(c.fd, SHUT_WR);
      c.state = ConnState::draining;
      c.in.clear();
      // Draining lasts for the linger limit, then expire closes the connection.
      set_deadline(c, Clock::now() + front.limits_.linger);
      watch(c.fd, c.id, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
      return;
    }
    // Keep-alive: per-request state is cleared and the idle deadline restarts, with input watched
    // again.
    c.state = ConnState::idle;
    c.head.reset();
    c.chunked.reset();
    c.continue_sent = false;
    c.idle_since = Clock::now();
    set_deadline(c, c.idle_since + front.limits_.idle);
    watch(c.fd, c.id, EPOLLIN | EPOLLRDHUP, EPOLL_CTL_MOD);
    advance(c);  // a pipelined request may already be here
  }

  // Moves idle to head to body to dispatch, giving each phase its own deadline. Returns with the
  // state unchanged whenever more bytes are needed, so it is called again on every arrival.
  void advance(Conn& c) {
    const auto& limits = front.limits_;
    if (c.state == ConnState::idle) {
      if (c.in.empty()) return;
      c.state = ConnState::head;
      set_deadline(c, Clock::now() + limits.head_time);
    }
    if (c.state == ConnState::head) {
      RequestHead head;
      switch (read_head(c.in, limits.head, head)) {
        case HeadStatus::incomplete:
          return;
        case HeadStatus::too_large:
          return refuse(c, 431, kHeadTooLarge);
        case HeadStatus::malformed:
          return refuse(c, 400, kMalformed);
        case HeadStatus::unsupported_encoding:
          // The head is kept for these refusals so refuse_ receives it.
          c.head = std::move(head);
          return refuse(c, 501, kEncoding);
        case HeadStatus::body_too_large:
          c.head = std::move(head);
          return refuse(c, 413, kTooLarge);
        case HeadStatus::complete:
          break;
      }
      c.head = std::move(head);
      if (c.head->chunked) c.chunked.emplace(limits.head);
      c.state = ConnState::body;
      set_deadline(c, Clock::now() + limits.body_time);
    }
    if (c.state != ConnState::body) return;
    std::size_t end = 0;
    if (c.chunked) {
      switch (c.chunked->advance(std::string_view(c.in).substr(c.head->size))) {
        case ChunkedBody::Status::incomplete:
          return send_continue(c);
        case ChunkedBody::Status::too_large:
          return refuse(c, 413, kTooLarge);
        case ChunkedBody::Status::malformed:
          return refuse(c, 400, kMalformed);
        case ChunkedBody::Status::complete:
          end = c.head->size + c.chunked->end();
          break;
      }
    } else {
      // Example: a 200-byte head with Content-Length 50 gives end 250; any bytes beyond stay in
      // `in` for the next request.
      end = c.head->size + static_cast<std::size_t>(c.head->content_length);
      if (c.in.size() < end) return send_continue(c);
    }
    dispatch(c, end);
  }

  // The client waits for this before sending its body; the whole body is read here, before any handler runs.
  void send_continue(Conn& c) {
    if (!c.head->expect_continue || c.continue_sent) return;
    c.continue_sent = true;
    [[maybe_unused]] auto n = ::send(c.fd, kContinue.data(), kContinue.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
  }

  // The request is copied out and erased from `in`, and the connection stops watching for input.
  // epoll still reports errors and hangups even with an empty mask. The worker captures only the
  // id, because the Conn may be closed or the map rehashed before it finishes.
  void dispatch(Conn& c, std::size_t end) {
    auto request = c.in.substr(0, end);
    c.in.erase(0, end);
    c.state = ConnState::processing;
    set_deadline(c, std::nullopt);
    // Nothing more is read until the answer is out; a reset still shows (as an error).
    watch(c.fd, c.id, 0, EPOLL_CTL_MOD);
    auto id = c.id;
    auto accepted = pool->submit([this, id, request = std::move(request), peer = c.peer] {
      Answer answer;
      try {
        answer = front.dispatch_(request, peer);
      } catch (...) {
        // An exception from dispatch_ becomes a 500 that closes the connection.
        answer = {front.refuse_(500, kInternal, 0, nullptr), true};
      }
      {
        std::lock_guard lock(done_mutex);
        done.emplace_back(id, std::move(answer));
      }
      notify();
    });
    // A full worker queue is answered with 503 and retry-after 1 on this connection.
    if (!accepted) refuse(c, 503, kServerBusy, 1);
  }

  // Reading the eventfd resets its counter. The queue is swapped out under the lock so the lock is
  // held only briefly. Answers for connections already closed are skipped, and connections whose
  // client left are closed.
  void take_answers() {
    std::uint64_t count = 0;
    [[maybe_unused]] auto n = ::read(wake, &count, sizeof count);
    std::deque<std::pair<std::uint64_t, Answer>> ready;
    {
      std::lock_guard lock(done_mutex);
      ready.swap(done);
    }
    for (auto& [id, answer] : ready) {
      auto it = conns.find(id);
      if (it == conns.end()) continue;
      auto& c = it->second;
      if (c.gone) {
        close_conn(id);
        continue;
      }
      c.out = std::move(answer.bytes);
      c.out_done = 0;
      // The connection also closes when the request itself asked to, via its head.
      c.close_after = answer.close || c.head->close;
      c.state = ConnState::writing;
      set_deadline(c, Clock::now() + front.limits_.write_time);
      flush(c);
    }
  }

  // With the empty mask set in dispatch, any event during processing is an error or hangup. The
  // connection is then marked gone and kept until its answer arrives, so the id stays reserved.
  void read_from(Conn& c, std::uint32_t events) {
    if (c.state == ConnState::processing) {
      // Only errors are reported now: the answer is dropped when it comes.
      c.gone = true;
      ::epoll_ctl(epoll, EPOLL_CTL_DEL, c.fd, nullptr);
      return;
    }
    if (c.state == ConnState::writing) {
      if (events & (EPOLLERR | EPOLLHUP)) return close_conn(c.id);
      if (events & EPOLLOUT) flush(c);
      return;
    }
    char buf[kReadChunk];
    std::size_t taken = 0;
    // At most kReadTurn bytes (16 chunks of 16 KiB) per wake keep one busy client from starving
    // the rest. The level-triggered registration reports the remainder on the next wait.
    while (taken < kReadTurn) {
      auto n = ::recv(c.fd, buf, sizeof buf, 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      if (n <= 0) return close_conn(c.id);
      taken += static_cast<std::size_t>(n);
      // While draining, bytes are only counted and thrown away until the peer closes or linger
      // expires.
      if (c.state == ConnState::draining) continue;
      c.in.append(buf, static_cast<std::size_t>(n));
      auto id = c.id;
      advance(c);
      // advance may have refused and closed it, or handed the request over
      auto it = conns.find(id);
      // Stops reading once the connection is gone or has left the reading states, i.e. is being
      // processed, written or drained.
      if (it == conns.end() || (it->second.state != ConnState::idle && it->second.state != ConnState::head &&
                                it->second.state != ConnState::body))
        return;
    }
  }

  // An expired head or body phase is answered with 408; an expired idle, writing or draining
  // deadline just closes. Connections being processed carry no deadline.
  void expire(Clock::time_point now) {
    while (!deadlines.empty() && deadlines.begin()->first <= now) {
      auto id = deadlines.begin()->second;
      auto& c = conns.at(id);
      set_deadline(c, std::nullopt);
      if (c.state == ConnState::head || c.state == ConnState::body)
        refuse(c, 408, kSlowRequest);
      else
        close_conn(id);
    }
    if (accept_paused_until && *accept_paused_until <= now) {
      accept_paused_until.reset();
      watch(listener, kListenId, EPOLLIN, EPOLL_CTL_ADD);
    }
  }

  // Rounds up by 1 ms so truncation cannot wake the loop just before a deadline. For example, 2.4
  // ms away counts as 2 and waits 3. The wait is clamped to 0-60000 ms, and -1 blocks when nothing
  // is pending.
  int timeout_ms(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    if (!deadlines.empty()) next = deadlines.begin()->first;
    if (accept_paused_until && (!next || *accept_paused_until < *next)) next = accept_paused_until;
    if (!next) return -1;
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(*next - now).count() + 1;
    return static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
  }

  void serve() {
    std::vector<epoll_event> events(256);
    while (!stopping.load()) {
      int n = ::epoll_wait(epoll, events.data(), static_cast<int>(events.size()), timeout_ms(Clock::now()));
      // EINTR leaves n negative, so no events are handled and deadlines are still checked.
      if (n < 0 && errno != EINTR) throw std::runtime_error("epoll_wait failed");
      for (int i = 0; i < n; ++i) {
        auto id = events[i].data.u64;
        if (id == kListenId) {
          accept_all();
        } else if (id == kWakeId) {
          take_answers();
        } else if (auto it = conns.find(id); it != conns.end()) {
          read_from(it->second, events[i].events);
        }
      }
      expire(Clock::now());
    }
  }
};

Front::Front(FrontLimits limits, Dispatch dispatch, Refuse refuse)
    : limits_(limits), dispatch_(std::move(dispatch)), refuse_(std::move(refuse)) {
  loop_ = std::make_unique<Loop>(*this);
}

Front::~Front() = default;

// Raises the soft descriptor limit toward max_connections + 256, capped by the hard limit. If
// still short, max_connections shrinks to the soft limit minus 256, or to 64 when the limit is 512
// or less. Example: 2000 connections with hard and soft limits of 1024 gives 768. Only the first
// resolved address is bound, and the bound port is returned, which is how port 0 reveals the port
// the system chose.
int Front::listen(const std::string& host, int port) {
  // Room for every connection allowed, as far as the system lets this process have it.
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
    rlim_t want = limits_.max_connections + kSpareDescriptors;
    if (files.rlim_cur < want) {
      files.rlim_cur = std::min(want, files.rlim_max);
      ::setrlimit(RLIMIT_NOFILE, &files);
      ::getrlimit(RLIMIT_NOFILE, &files);
    }
    if (files.rlim_cur < want)
      loop_->max_connections = files.rlim_cur > 2 * kSpareDescriptors ? files.rlim_cur - kSpareDescriptors : 64;
  }
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  auto service = std::to_string(port);
  if (::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
    throw std::runtime_error(fmt::format("could not listen on {}:{}", host, port));
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
  int fd = ::socket(found->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  int one = 1;
  // SO_REUSEADDR lets a restart bind the port while old connections are still in TIME_WAIT.
  if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0 ||
      ::bind(fd, found->ai_addr, found->ai_addrlen) != 0 || ::listen(fd, SOMAXCONN) != 0) {
    if (fd >= 0) ::close(fd);
    throw std::runtime_error(fmt::format("could not listen on {}:{}", host, port));
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  int actual = 0;
  address_text(bound, actual);
  loop_->listener = fd;
  loop_->watch(fd, kListenId, EPOLLIN, EPOLL_CTL_ADD);
  return actual;
}

// Blocks until stop is called, then closes the listener and every connection before stopping the
// pool with the grace period. Returns true only when pool->stop returns 0.
bool Front::run() {
  loop_->serve();
  ::epoll_ctl(loop_->epoll, EPOLL_CTL_DEL, loop_->listener, nullptr);
  ::close(loop_->listener);
  loop_->listener = -1;
  std::vector<std::uint64_t> ids;
  // Ids are copied first because close_conn erases from conns.
  for (const auto& [id, c] : loop_->conns) ids.push_back(id);
  for (auto id : ids) loop_->close_conn(id);
  return loop_->pool->stop(limits_.stop_grace) == 0;
}

// Meant to be called from another thread: the atomic flag is set and the eventfd wakes the loop so
// it sees the flag.
void Front::stop() {
  loop_->stopping.store(true);
  loop_->notify();
}

}  // namespace kuvari::local_platform::http
