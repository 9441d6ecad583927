#pragma once

// The stateless steps beneath the connection slot (slot.h), the link reader
// (link_reader.h) and the channels, over a socket's descriptor: open and
// configure with a channel's own options, the numeric endpoint, a blocking
// or a waitable connect, the probe, a read that does not wait and a
// deadline-bounded write. The slot owns the sockets; the channels keep
// their protocol and their locks; these steps hold no state.

#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include <asio/error.hpp>
#include <asio/error_code.hpp>
#include <asio/ip/tcp.hpp>

namespace kesh {
namespace vorn_sdk {
namespace tcp {

using Clock = std::chrono::steady_clock;

// The options one channel sets on its socket. Every channel also gets two SYN
// retries (TCP_SYNCNT) and receive and send time-outs of 10 s, whose results
// are not examined.
struct ChannelOptions {
  bool keep_alive = false;    // SO_KEEPALIVE on
  bool no_delay = false;      // TCP_NODELAY on
  int send_buffer_bytes = 0;  // SO_SNDBUF, when above 0
};

// One socket descriptor of a channel that runs no event loop, closed once
// (by close() or the destructor). Not thread-safe.
class Descriptor {
 public:
  explicit Descriptor(int fd) noexcept : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const noexcept { return fd_; }
  // {} or the close's error; {} when closed already.
  asio::error_code close() noexcept;
  // Closes the descriptor held (its error ignored) and holds `fd`.
  void reset(int fd) noexcept {
    close();
    fd_ = fd;
  }

 private:
  int fd_;
};

// Sets `options` on an open socket: keep-alive, no-delay and the send buffer
// (in that order) throw std::system_error ("set_option") when refused; then
// the kernel bounds above. Thread-safe.
void configure(int fd, const ChannelOptions& options);

// Opens `socket` for IPv4 TCP and configures it. Throws std::system_error
// ("open") when no socket can be had, and as configure.
void openSocket(asio::ip::tcp::socket& socket, const ChannelOptions& options);

// The same on a plain descriptor, for a channel that runs no event loop.
// Returns the descriptor (the caller closes it). Throws as openSocket; the
// descriptor is closed then.
int openDescriptor(const ChannelOptions& options);

// The endpoint of a numeric address (IPv4 or IPv6; an IPv6 address fails at
// the connect of an IPv4 socket) and the low 16 bits of `port`. Throws
// std::system_error when `ip` is not a numeric address. Thread-safe.
asio::ip::tcp::endpoint numericEndpoint(const std::string& ip, int port);

// Connects the blocking `fd` to `endpoint`, blocking the thread: only the
// kernel bounds the attempt (two SYN retries), and a shutdown of the socket
// by another thread ends it. Returns {} or the connect's error. A connection
// that the peer accepts and resets at once still counts as made, as with any
// blocking connect (the reset is the reader's news). Never throws.
asio::error_code connectBlocking(int fd, const asio::ip::tcp::endpoint& endpoint) noexcept;

// Connects `fd` (in blocking or non-blocking mode; its mode is restored) to
// `endpoint`, for a channel whose connect must be cut short by a cancel. The
// wait for the handshake is `wait(fd, POLLOUT)`, which returns an error to
// give up; the kernel bounds the attempt (two SYN retries). Returns {} or
// the connect's error (also one the peer caused right after the handshake).
template <typename Wait>
asio::error_code connectSocket(int fd, const asio::ip::tcp::endpoint& endpoint, Wait&& wait);

// Looks at the stream without taking a byte and without waiting. {} when the
// connection is alive (a byte waits, or none has come yet); asio::error::eof
// when the peer ended the stream; asio::error::bad_descriptor for fd < 0;
// else the error that ended it. An interrupted look is looked at again: a
// signal says nothing about the connection. Thread-safe; never throws.
asio::error_code probe(int fd) noexcept;

// Waits until `fd` has one of `events` (or an error or hang-up) or the
// deadline passed; false for the deadline. With fd < 0 it waits for the
// deadline alone. Interrupted waits go on until the deadline. Never throws.
bool waitFor(int fd, short events, Clock::time_point deadline) noexcept;

// Waits without limit until `fd` has one of `events` (or an error or
// hang-up): the wait of a connect that only the kernel bounds. Returns {} or
// the poll's error. Never throws.
asio::error_code waitReady(int fd, short events) noexcept;

// Reads what the socket holds now, at most `size` bytes, without waiting:
// {} with n > 0 bytes; asio::error::eof when the peer ended the stream;
// asio::error::would_block when nothing is there; else the error.
// Interrupted reads are read again. Never throws.
asio::error_code receive(int fd, char* buffer, std::size_t size, std::size_t& n) noexcept;

// Up to three byte ranges that go out in order as one stream, and how far
// they got. Not thread-safe.
class Gather {
 public:
  Gather(const void* data, std::size_t size) { add(data, size); }
  Gather(const void* first, std::size_t first_size, const void* second, std::size_t second_size) {
    add(first, first_size);
    add(second, second_size);
  }

  std::size_t sent() const { return sent_; }
  std::size_t total() const { return total_; }
  bool done() const { return sent_ == total_; }
  // Whether the peer got part of the bytes but not all: the stream then
  // cannot carry another message.
  bool partWay() const { return sent_ > 0 && sent_ < total_; }

  // Sends what the socket takes now, without waiting and without SIGPIPE:
  // {} when everything is sent, asio::error::would_block when the socket is
  // full, else the send's error. Interrupted sends are sent again.
  asio::error_code sendAvailable(int fd) noexcept;

 private:
  void add(const void* data, std::size_t size);

  struct Part {
    const char* data = nullptr;
    std::size_t size = 0;
  };
  Part parts_[2];
  int count_ = 0;
  std::size_t sent_ = 0;
  std::size_t total_ = 0;
};

// Writes all of `bytes` on `fd` before `deadline`, waiting for room as
// needed (the descriptor may be in either mode). {} when done,
// asio::error::timed_out when the deadline passed first (bytes.partWay()
// tells whether the stream is cut), else the send's error. A shutdown of the
// socket by another thread ends the wait at once. Never throws.
asio::error_code writeAll(int fd, Gather& bytes, Clock::time_point deadline) noexcept;

// For connectSocket: the descriptor's flags before it was made non-blocking,
// their restoration, and the error the handshake left on the socket.
int beginNonBlocking(int fd) noexcept;
void endNonBlocking(int fd, int flags) noexcept;
asio::error_code pendingError(int fd) noexcept;

template <typename Wait>
asio::error_code connectSocket(int fd, const asio::ip::tcp::endpoint& endpoint, Wait&& wait) {
  const int flags = beginNonBlocking(fd);
  asio::error_code ec;
  if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
    ec = asio::error_code(errno, asio::system_category());
    if (ec.value() == EINPROGRESS || ec.value() == EINTR) {
      ec = wait(fd, static_cast<short>(POLLOUT));
      if (!ec) ec = pendingError(fd);
    }
  }
  endNonBlocking(fd, flags);
  return ec;
}

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
