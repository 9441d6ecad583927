/*
 * Turns socket system calls into error codes, with exceptions kept for setting a socket up and for
 * parsing an address. Reads and writes ask for no waiting call by call, so they behave the same
 * whether the descriptor is blocking or not, and waiting is left to separate poll steps. A write
 * alternates the two: send what fits, wait for room, then resume from the count kept in Gather.
 * Interrupted calls are retried, or for a connect waited out, so EINTR does not reach the caller
 * as a connection error.
 */
#include "src/tcp/connection.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>

#include <asio/ip/address.hpp>

#include "src/tcp/socket_options.h"

namespace kesh {
namespace vorn_sdk {
namespace tcp {

namespace {

// Reads errno, so it has to run before another call can overwrite it.
asio::error_code lastError() { return asio::error_code(errno, asio::system_category()); }

void setOrThrow(int fd, int level, int name, int value) {
  asio::error_code ec;
  setIntOption(fd, level, name, value, ec);
  if (ec) throw std::system_error(ec, "set_option");
}

}  // namespace

asio::error_code Descriptor::close() noexcept {
  if (fd_ < 0) return {};
  const int fd = fd_;
  // Cleared before the close, so a second close() or the destructor cannot hit the same number
  // after the kernel has given it to another socket.
  fd_ = -1;
  // The descriptor is gone even when close reports an error.
  return ::close(fd) == 0 ? asio::error_code() : lastError();
}

void configure(int fd, const ChannelOptions& options) {
  if (options.keep_alive) setOrThrow(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
  if (options.no_delay) setOrThrow(fd, IPPROTO_TCP, TCP_NODELAY, 1);
  if (options.send_buffer_bytes > 0)
    setOrThrow(fd, SOL_SOCKET, SO_SNDBUF, options.send_buffer_bytes);
  asio::error_code ignored;
  setIntOption(fd, IPPROTO_TCP, TCP_SYNCNT, 2, ignored);
  setTimeoutOption(fd, SO_RCVTIMEO);
  setTimeoutOption(fd, SO_SNDTIMEO);
}

void openSocket(asio::ip::tcp::socket& socket, const ChannelOptions& options) {
  socket.open(asio::ip::tcp::v4());
  // If this throws, the open descriptor still belongs to `socket`, so nothing is closed here.
  configure(socket.native_handle(), options);
}

int openDescriptor(const ChannelOptions& options) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
  if (fd < 0) throw std::system_error(lastError(), "open");
  try {
    configure(fd, options);
  } catch (...) {
    ::close(fd);
    // No object owns the raw descriptor yet, so it would leak without the close above.
    throw;
  }
  return fd;
}

asio::ip::tcp::endpoint numericEndpoint(const std::string& ip, int port) {
  // Only the low 16 bits count: 65616 becomes port 80, and -1 becomes 65535.
  return asio::ip::tcp::endpoint(asio::ip::make_address(ip),
                                 static_cast<std::uint16_t>(port & 0xFFFF));
}

int beginNonBlocking(int fd) noexcept {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  // A failed read gives -1, which makes endNonBlocking leave the mode alone.
  return flags;
}

void endNonBlocking(int fd, int flags) noexcept {
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags);
}

asio::error_code pendingError(int fd) noexcept {
  int err = 0;
  socklen_t len = sizeof err;
  // Reading SO_ERROR also clears it, so a second call would report success. If the query itself
  // fails, its own error is returned.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
  return err ? asio::error_code(err, asio::system_category()) : asio::error_code();
}

asio::error_code connectBlocking(int fd, const asio::ip::tcp::endpoint& endpoint) noexcept {
  if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) == 0) return {};
  asio::error_code ec = lastError();
  if (ec.value() == EINTR) {
    // Interrupted: the handshake goes on without us; wait for its end.
    ec = waitReady(fd, POLLOUT);
    // A failed handshake ends the wait too, so readiness alone does not prove a connection.
    if (!ec) ec = pendingError(fd);
  }
  return ec;
}

asio::error_code probe(int fd) noexcept {
  if (fd < 0) return asio::error::bad_descriptor;
  for (;;) {
    char byte;
    const ssize_t r = ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    // Unread bytes hide the peer's end of stream: it shows only once they have been read.
    if (r > 0) return {};
    if (r == 0) return asio::error::eof;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return {};
    return lastError();
  }
}

bool waitFor(int fd, short events, Clock::time_point deadline) noexcept {
  for (;;) {
    // Recomputed on each pass, so interruptions cannot stretch the wait. A deadline already passed
    // gives false without a look at the descriptor.
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return false;
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
    // 1.5 s left, for example, splits into 1 s and 500000000 ns.
    timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
    pollfd p{fd, events, 0};
    const int r = ::ppoll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, &ts, nullptr);
    if (r > 0) return true;
    // r == 0: the time ran out (checked above); EINTR and the rest: try again
    // until the deadline, which bounds even a failing poll.
  }
}

asio::error_code waitReady(int fd, short events) noexcept {
  for (;;) {
    pollfd p{fd, events, 0};
    const int r = ::poll(&p, 1, -1);
    if (r > 0) return {};
    if (r < 0 && errno != EINTR) return lastError();
  }
}

asio::error_code receive(int fd, char* buffer, std::size_t size, std::size_t& n) noexcept {
  n = 0;
  for (;;) {
    const ssize_t got = ::recv(fd, buffer, size, MSG_DONTWAIT);
    if (got > 0) {
      n = static_cast<std::size_t>(got);
      return {};
    }
    // `size` must be above 0, since a zero-byte read can also return 0 and would pass for the end.
    if (got == 0) return asio::error::eof;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return asio::error::would_block;
    return lastError();
  }
}

void Gather::add(const void* data, std::size_t size) {
  // Keeps only the pointer, so the caller's bytes must outlive the sending. There is no bound
  // check: the constructors add at most the two ranges that fit.
  parts_[count_++] = Part{static_cast<const char*>(data), size};
  total_ += size;
}

asio::error_code Gather::sendAvailable(int fd) noexcept {
  while (sent_ < total_) {
    iovec iov[2];
    int used = 0;
    std::size_t skip = sent_;
    for (int i = 0; i < count_; ++i) {
      // Finds where to resume. With parts of 4 and 10 bytes and 6 sent, the first is skipped,
      // leaving 2, and the second goes out from offset 2 with 8 bytes. Empty parts drop out here
      // as well.
      if (skip >= parts_[i].size) {
        skip -= parts_[i].size;
        continue;
      }
      iov[used++] = {const_cast<char*>(parts_[i].data) + skip, parts_[i].size - skip};
      skip = 0;
    }
    msghdr message{};
    message.msg_iov = iov;
    message.msg_iovlen = static_cast<std::size_t>(used);
    const ssize_t n = ::sendmsg(fd, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      sent_ += static_cast<std::size_t>(n);
      continue;
    }
    if (n == 0) return asio::error::connection_aborted;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) return asio::error::would_block;
    return lastError();
  }
  return {};
}

asio::error_code writeAll(int fd, Gather& bytes, Clock::time_point deadline) noexcept {
  for (;;) {
    // Tried before the deadline is checked, so bytes that fit at once go out even when the time is
    // already up.
    const asio::error_code ec = bytes.sendAvailable(fd);
    if (ec != asio::error::would_block) return ec;
    // The socket's buffer is full: wait until it takes more, within the time.
    if (!waitFor(fd, POLLOUT, deadline)) return asio::error::timed_out;
  }
}

}  // namespace tcp
}  // namespace vorn_sdk
}  // namespace kesh
