/*
 * Implements an RFCOMM channel on a connected socket used by three threads: a detached connect
 * thread, the watcher thread, and whichever thread runs the callback queue. start_open passes the
 * connector's result to complete_open on the queue, which moves the channel from opening to open
 * or closed and starts the watcher; the watcher posts received bytes and a remote close, while
 * write_sync sends on the caller's thread. mutex_ guards state_, and each move into closed happens
 * under it, so at most one closed event follows an open.
 */
#include "printing/bluetooth/platform/bluez/socket_channel.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>

#include <cerrno>

namespace kuvari::printing::bluetooth::platform::bluez {

SocketChannel::SocketChannel(DevicePtr device, RfcommEvents events, CallbackQueue& queue,
                             std::chrono::milliseconds write_timeout)
    : device_(std::move(device)), events_(std::move(events)), queue_(queue), write_timeout_(write_timeout) {}

SocketChannel::~SocketChannel() {
  stop_watcher();
}

void SocketChannel::start_open(RfcommConnector connector, std::string address, std::uint8_t channel_id) {
  // A page to an absent printer can take many seconds: never on the caller.
  // The thread hands its reference on to the queue: were it the last owner after posting, the channel
  // (and its watcher) would die on this detached thread, possibly after the queue it posts to.
  std::thread([self = shared_from_this(), connector = std::move(connector), address = std::move(address),
               channel_id]() mutable {
    // Held through a shared_ptr so the posted lambda captures only copyable values while carrying
    // the move-only result.
    auto socket = std::make_shared<Result<UniqueFd>>(connector(address, channel_id));
    CallbackQueue& queue = self->queue_;
    queue.post([self = std::move(self), socket] { self->complete_open(std::move(*socket)); });
  }).detach();
}

// Runs on the queue. Success needs a result, a valid socket in it and an eventfd for stopping the
// watcher; missing any reports error and leaves the channel closed.
void SocketChannel::complete_open(Result<UniqueFd> socket) {
  IoStatus status = IoStatus::error;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::opening) return;  // given up meanwhile; the socket closes here
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC));
    if (socket && *socket && wake) {
      socket_ = std::move(*socket);
      wake_ = std::move(wake);
      state_ = State::open;
      status = IoStatus::success;
      // Started under the lock, so close_channel never sees open without a watcher to stop.
      watcher_ = std::thread([this] { watch(); });
    } else {
      state_ = State::closed;
    }
  }
  // Called outside the lock so the callback may call is_open, write_sync or close_channel on this
  // channel.
  if (events_.open_complete) events_.open_complete(*this, status);
}

void SocketChannel::watch() {
  std::uint8_t buffer[256];
  for (;;) {
    pollfd fds[] = {{socket_.get(), POLLIN | POLLRDHUP, 0}, {wake_.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      close_from_peer();
      return;
    }
    // The wake signal comes from stop_watcher, whose caller handles the closing, so the watcher
    // leaves without reporting.
    if (fds[1].revents != 0) return;
    // Read before looking at a hang-up: a last answer may come with the close.
    if ((fds[0].revents & POLLIN) != 0) {
      const ssize_t n = ::recv(socket_.get(), buffer, sizeof buffer, MSG_DONTWAIT);
      if (n > 0) {
        deliver(std::vector<std::uint8_t>(buffer, buffer + n));
        continue;
      }
      // recv returning 0 means the printer closed its end; other errors also end the link.
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
      close_from_peer();
      return;
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLRDHUP)) != 0) {
      close_from_peer();
      return;
    }
  }
}

// The weak pointer keeps a queued delivery from extending the channel's life; bytes for a
// destroyed channel are dropped.
void SocketChannel::deliver(std::vector<std::uint8_t> bytes) {
  if (!events_.data) return;
  queue_.post([weak = weak_from_this(), bytes = std::move(bytes)] {
    if (auto self = weak.lock()) self->events_.data(*self, bytes);
  });
}

// Only the open-to-closed move reports, so the watcher and a failing write racing here post one
// closed event between them.
void SocketChannel::close_from_peer() {
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::open) return;
    state_ = State::closed;
  }
  queue_.post([weak = weak_from_this()] {
    if (auto self = weak.lock(); self && self->events_.closed) self->events_.closed(*self);
  });
}

// Must join before socket_ and wake_ are released, since the watcher polls both; it cannot run on
// the watcher thread itself.
void SocketChannel::stop_watcher() {
  if (!watcher_.joinable()) return;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = ::write(wake_.get(), &one, sizeof one);
  watcher_.join();
}

bool SocketChannel::is_open() const {
  std::lock_guard lock(mutex_);
  return state_ == State::open;
}

// The fd is copied under the lock and used outside it, so a long send holds no lock. Example: with
// a 100 ms timeout and a printer that stops reading, EAGAIN leads to polls for the time left, and
// about 100 ms in the call returns error with the channel still open.
IoStatus SocketChannel::write_sync(std::span<const std::uint8_t> bytes) {
  int fd = -1;
  {
    std::lock_guard lock(mutex_);
    if (state_ != State::open) return IoStatus::error;
    fd = socket_.get();
  }
  const auto deadline = std::chrono::steady_clock::now() + write_timeout_;
  while (!bytes.empty()) {
    const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      bytes = bytes.subspan(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
      close_from_peer();  // the link is gone
      return IoStatus::error;
    }
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return IoStatus::error;  // the printer stopped taking bytes
    pollfd out{fd, POLLOUT, 0};
    ::poll(&out, 1, static_cast<int>(left.count()));
  }
  return IoStatus::success;
}

void SocketChannel::close_channel() {
  bool was_open = false;
  {
    std::lock_guard lock(mutex_);
    // A repeat call returns here, but a close after a remote close still joins the watcher and
    // releases the socket. While opening, marking closed makes complete_open drop the late socket.
    if (state_ == State::closed && !socket_) return;
    was_open = state_ == State::open;
    state_ = State::closed;
  }
  stop_watcher();
  socket_.reset();
  wake_.reset();
  if (was_open && events_.closed) {
    // shared_from_this keeps the channel alive until the event is handled.
    queue_.post([self = shared_from_this()] { self->events_.closed(*self); });
  }
}

}  // namespace kuvari::printing::bluetooth::platform::bluez
