#include "src/connector_asio/connector_asio.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <system_error>
#include <thread>

#include "common_interface/vorn_exception.h"
#include "src/tcp/socket_options.h"

namespace kesh {
namespace vorn_sdk {

using common_interface::VornException;
using Clock = std::chrono::steady_clock;

namespace {

constexpr auto kLockWait = std::chrono::milliseconds(100);
// The file every record of the transport names.
constexpr const char* kLogFile = "connector_asio.h";

// This channel's connection: keep-alive and no-delay; a blocking connect.
const tcp::SlotPolicy kPolicy{tcp::ChannelOptions{/*keep_alive=*/true, /*no_delay=*/true},
                              tcp::ConnectMode::blocking};

}  // namespace

ConnectorAsio::ConnectorAsio()
    : slot_(kPolicy),
      on_frame_([this](char* payload, std::size_t length, char) { onFrame(payload, length); }) {}

ConnectorAsio::~ConnectorAsio() {
  slot_.cut();  // a connect in progress ends at once
  std::lock_guard<RecursiveTimedMutex> lock(request_mutex_);
  slot_.shutAll(true);
}

void ConnectorAsio::setLogHandler(LogHandler handler) { log_.set(std::move(handler)); }

LogHandler ConnectorAsio::getLogHandler() { return log_.copy(); }

void ConnectorAsio::setPending(const std::string& request) {
  // A bounded preview: the busy text names the request, it need not carry
  // megabytes of it. Cut at a UTF-8 character boundary.
  std::size_t n = std::min(request.size(), kBusyPreviewBytes);
  while (n > 0 && n < request.size() && (static_cast<unsigned char>(request[n]) & 0xC0) == 0x80)
    --n;
  while (pending_lock_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  std::memcpy(pending_request_, request.data(), n);
  pending_size_ = n;
  if (n < request.size()) {
    std::memcpy(pending_request_ + n, "...", 3);
    pending_size_ += 3;
  }
  pending_lock_.clear(std::memory_order_release);
}

std::string ConnectorAsio::pendingRequest() {
  while (pending_lock_.test_and_set(std::memory_order_acquire)) std::this_thread::yield();
  std::string preview(pending_request_, pending_size_);
  pending_lock_.clear(std::memory_order_release);
  return preview;
}

void ConnectorAsio::closeSocket(asio::error_code& ec) {
  const auto link = slot_.drop(tcp::Ending::own);
  if (link) ec = link->close();
}

int ConnectorAsio::connect(const std::string& ip, int port) {
  tcp::Deferred pending(log_, kLogFile);
  int result;
  {
    std::lock_guard<RecursiveTimedMutex> lock(request_mutex_);
    result = connectLocked(ip, port, pending);
  }
  pending.flush();  // the records, once the request lock is released
  return result;
}

int ConnectorAsio::connectLocked(const std::string& ip, int port, tcp::Deferred& pending) {
  if (slot_.current()) {
    TCP_DEFERRED(pending, 4) << "Disconnect before connect to " << ip << ":" << port;
    asio::error_code ignored;
    closeSocket(ignored);
  }
  try {
    const auto endpoint = tcp::numericEndpoint(ip, port);
    tcp::Slot<tcp::DescriptorLink>::Ptr replaced;
    tcp::Slot<tcp::DescriptorLink>::Attempt attempt(slot_, std::make_shared<tcp::DescriptorLink>(),
                                                    replaced);
    // Blocking: only the kernel bounds the attempt (two SYN retries), unless
    // disconnect or the destruction cuts it short.
    asio::error_code ec = attempt.connect(endpoint);
    if (!ec && !attempt.commit(true)) ec = asio::error::operation_aborted;
    if (ec) {
      // The old socket is already gone: the flags must not claim otherwise.
      connected_ = false;
      logined_ = false;
      TCP_DEFERRED(pending, 1) << "Connect to " << ip << ":" << port << " FAILED: " << ec.message();
      return -8;
    }
    connected_ = true;
  } catch (...) {
    connected_ = false;
    logined_ = false;
    throw;
  }
  TCP_DEFERRED(pending, 3) << "Connect to " << ip << ":" << port;
  return 0;
}

bool ConnectorAsio::hasConnected() {
  if (!connected_) return false;
  tcp::Deferred pending(log_, kLogFile);
  bool alive;
  {
    std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
    // Another thread's request is using the socket: answer from the flag.
    if (!lock.try_lock_for(kLockWait)) return connected_;
    alive = probeLocked(pending);
  }
  pending.flush();
  return alive;
}

bool ConnectorAsio::probeLocked(tcp::Deferred& pending) {
  if (!connected_) return false;
  // A peek: a byte taken here would be missing from the next reply.
  tcp::Slot<tcp::DescriptorLink>::Ptr lost;
  asio::error_code ec = asio::error::bad_descriptor;
  if (slot_.probe(lost, true, &ec)) return true;
  TCP_DEFERRED(pending, 4) << "Check connection with server FAILED: " << ec.message();
  connected_ = false;
  asio::error_code ignored;
  closeSocket(ignored);
  logined_ = false;
  return false;
}

int ConnectorAsio::login(const std::string& /*user*/, const std::string& /*passwd*/) {
  // The remote API has no login message: this only opens the request gate.
  if (!connected_) return 0;
  logined_ = true;
  TCP_RECORD(kLogFile, log_, 3) << "RPC Client login";
  return 0;
}

bool ConnectorAsio::hasLogined() { return logined_; }

int ConnectorAsio::setRequestTimeout(int milliseconds) {
  if (milliseconds > 0) request_timeout_ms_ = milliseconds;
  return 0;
}

int ConnectorAsio::logout() {
  logined_ = false;
  TCP_RECORD(kLogFile, log_, 3) << "RPC Client logout";
  return 0;
}

int ConnectorAsio::disconnect() {
  // A connect in progress holds the request lock: it ends at once, failing.
  slot_.cut();
  asio::error_code ec;
  {
    std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
    // Another thread's request is using the socket: leave it alone.
    if (!lock.try_lock_for(kLockWait)) return -1;
    if (!connected_) return 0;
    closeSocket(ec);
    connected_ = false;
    logined_ = false;
  }
  if (ec) return -1;
  // After the request lock (a request's failure path calls this holding it).
  TCP_RECORD(kLogFile, log_, 3) << "RPC client disconnected.";
  return 0;
}

void ConnectorAsio::setSkipLoginCheck(bool skip) { skip_login_check_ = skip; }

// One request, start to end on this thread: the frame is written with
// non-blocking sends, then the thread waits for the socket to become
// readable and reads what is there, until the reply frame is complete or the
// request's deadline passes. Nothing is left pending when Send returns, so
// nothing of one request can run inside another, and no completion can
// prolong a request past its deadline.
std::string ConnectorAsio::Send(const std::string& request) {
  std::string reply;
  SendInto(request, reply, nullptr);
  return reply;
}

void ConnectorAsio::SendInto(const std::string& request, std::string& reply,
                             jsonrpccxx::ReplyFilter* filter) {
  std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
  // Free in the usual case: no clock, no wait.
  const bool locked = lock.try_lock() || lock.try_lock_for(kLockWait);
  // These checks run whether or not the lock was had; they read only atomics
  // and the separately guarded pending text.
  if (!connected_) {
    logined_ = false;
    throw VornException::transportFailure(-1, "RPC client has not connected");
  }
  if (!skip_login_check_ && !logined_)
    throw VornException::transportFailure(-2, "RPC client has not logined");
  if (!slot_.connected()) {
    connected_ = false;
    logined_ = false;
    throw VornException::transportFailure(-3, "RPC client socket has not open");
  }
  if (!locked)
    throw VornException::transportFailure(-4, "RPC client is busy(" + pendingRequest() + ")");
  setPending(request);
  // Keep the socket alive for this request even if a failure path drops it.
  const tcp::Slot<tcp::DescriptorLink>::Ptr sock = slot_.current();
  if (!sock) throw VornException::transportFailure(-3, "RPC client socket has not open");

  std::uint8_t header[8];
  const std::size_t header_size = buildFrameHeader(1, request.size(), header);
  filter_ = filter;
  parser_.reset();
  // However the request ends, a large frame (whole or partial) does not keep
  // its memory until the next request; after a reply this lets it go before
  // the reply is decoded.
  struct TrimAtEnd {
    FrameParser& parser;
    ~TrimAtEnd() { parser.trim(); }
  } trim_at_end{parser_};
  reply_ = &reply;
  reply_->clear();
  reply_ready_ = false;
  const auto deadline = Clock::now() + std::chrono::milliseconds(request_timeout_ms_.load());

  const int fd = sock->fd();
  asio::error_code option_error;
  setIntOption(fd, IPPROTO_TCP, TCP_QUICKACK, 1, option_error);
  option_error.clear();
  setIntOption(fd, IPPROTO_TCP, TCP_NODELAY, 1, option_error);
  if (option_error) throw std::system_error(option_error, "set_option");

  // The header and the request go out without being joined.
  tcp::Gather frame(header, header_size, request.data(), request.size());
  const asio::error_code write_error = tcp::writeAll(fd, frame, deadline);
  if (write_error && write_error != asio::error::timed_out) {
    disconnect();
    throw VornException::transportFailure(-5, "RPC send failed: " + write_error.message());
  }
  if (write_error) {
    if (frame.sent() > 0) {
      // Part of the frame is on the wire: the peer would read the next
      // request as the rest of this one. The connection cannot be used.
      disconnect();
    } else {
      hasConnected();  // finds and closes a dead connection
    }
    throw VornException::transportFailure(-6, "RPC request timeout.");
  }
  if (!readReply(fd, deadline)) {
    hasConnected();  // finds and closes a dead connection
    throw VornException::transportFailure(-6, "RPC request timeout.");
  }
  filter_ = nullptr;
  reply_ = nullptr;
}

bool ConnectorAsio::readReply(int fd, Clock::time_point deadline) {
  static const std::string kReadMore = "Read more ...";
  std::shared_ptr<const LogHandler> log_handler;
  asio::error_code ignored;
  setIntOption(fd, IPPROTO_TCP, TCP_QUICKACK, 1, ignored);
  setIntOption(fd, IPPROTO_TCP, TCP_NODELAY, 1, ignored);
  // The reply cannot be there the moment the request is out: wait before the
  // first read, and after a read that left the socket empty.
  bool readable = false;
  for (;;) {
    if (!readable && !tcp::waitFor(fd, POLLIN, deadline)) return false;
    buffer_.fill(0);
    std::size_t n = 0;
    const asio::error_code ec = tcp::receive(fd, buffer_.data(), buffer_.size(), n);
    if (ec == asio::error::would_block) {
      readable = false;
      continue;
    }
    if (ec == asio::error::eof) {
      // The peer closed: nothing more is read; the request ends by its time.
      tcp::waitFor(-1, 0, deadline);
      return false;
    }
    if (ec) {
      disconnect();
      throw VornException::transportFailure(-7, "RPC client recv package failed: " + ec.message());
    }
    empty_frame_seen_ = false;
    try {
      parser_.parse(buffer_.data(), n, on_frame_);
    } catch (const std::length_error& e) {
      disconnect();
      throw VornException::transportFailure(
          -7, std::string("RPC client recv package failed: ") + e.what());
    }
    if (reply_ready_) return true;
    if (empty_frame_seen_ || !connected_) {
      // An empty frame ends the reading without a reply.
      tcp::waitFor(-1, 0, deadline);
      return false;
    }
    // No frame yet, or only late replies of earlier requests. A peer that
    // keeps sending must not keep the request alive past its time.
    if (Clock::now() >= deadline) return false;
    if (!log_handler) log_handler = log_.get();  // once per request, not per read
    logRecord(*log_handler, 4, kLogFile, __LINE__, kReadMore);
    setIntOption(fd, IPPROTO_TCP, TCP_QUICKACK, 1, ignored);
    setIntOption(fd, IPPROTO_TCP, TCP_NODELAY, 1, ignored);
    // A full buffer suggests more is waiting: read again before waiting.
    readable = n == buffer_.size();
  }
}

void ConnectorAsio::onFrame(const char* payload, std::size_t length) {
  if (length == 0) {
    empty_frame_seen_ = true;
    return;
  }
  // A frame the caller refuses (a late reply of an earlier request) is dropped.
  if (filter_ != nullptr && !filter_->accepts(payload, length)) return;
  reply_->assign(payload, length);
  reply_ready_ = true;
}

}  // namespace vorn_sdk
}  // namespace kesh
