#pragma once
// An RFCOMM channel over a connected stream socket. The connect runs on a
// thread of its own and completes on the caller's queue; while open, a
// watcher thread reads what the printer sends back (delivered as data on the
// queue) and notices the printer closing the link, so the close reaches the
// layer as a remote close. The queue must outlive the channel: the watcher
// posts to it until the channel's destructor has joined it.
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/result.h"
#include "base/unique_fd.h"
#include "printing/bluetooth/platform/framework.h"

namespace kuvari::printing::bluetooth::platform::bluez {

// Opens a connected stream socket to `address` ("AA:BB:CC:DD:EE:FF") on an
// RFCOMM channel; the real one is rfcomm_socket.h, tests hand in a socket pair.
using RfcommConnector = std::function<Result<UniqueFd>(const std::string& address, std::uint8_t channel)>;

// Longest wait for the printer to take one chunk.
inline constexpr std::chrono::milliseconds kWriteTimeout{10'000};

class SocketChannel final : public RfcommChannel, public std::enable_shared_from_this<SocketChannel> {
 public:
  SocketChannel(DevicePtr device, RfcommEvents events, CallbackQueue& queue,
                std::chrono::milliseconds write_timeout = kWriteTimeout);
  ~SocketChannel() override;
  SocketChannel(const SocketChannel&) = delete;
  SocketChannel& operator=(const SocketChannel&) = delete;

  // Starts the connect; open_complete follows on the queue.
  void start_open(RfcommConnector connector, std::string address, std::uint8_t channel_id);

  bool is_open() const override;
  IoStatus write_sync(std::span<const std::uint8_t> bytes) override;
  void close_channel() override;
  DevicePtr device() const override { return device_; }

 private:
  enum class State { opening, open, closed };

  void complete_open(Result<UniqueFd> socket);
  void watch();
  void deliver(std::vector<std::uint8_t> bytes);
  void close_from_peer();
  void stop_watcher();

  DevicePtr device_;
  RfcommEvents events_;
  CallbackQueue& queue_;
  std::chrono::milliseconds write_timeout_;
  mutable std::mutex mutex_;
  State state_ = State::opening;
  UniqueFd socket_;
  UniqueFd wake_;  // eventfd that stops the watcher
  std::thread watcher_;
};

}  // namespace kuvari::printing::bluetooth::platform::bluez
