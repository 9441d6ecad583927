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
constexpr const char* kAsioLogFile = "connector_asio.h";

// This channel's connection: keep-alive and no-delay; a blocking connect.
const tcp::SlotPolicy kRpcPolicy{tcp::ChannelOptions{/*keep_alive=*/true, /*no_delay=*/true},
                                 tcp::ConnectMode::blocking};

}  // namespace

ConnectorAsio::ConnectorAsio()
    : slot_(kRpcPolicy),
      on_frame_([this](char* payload, std::size_t length, char) { onFrame(payload, length); }) {}

ConnectorAsio::~ConnectorAsio() {
  // A connect in progress ends at once; this object must outlive it. The
  // connection is closed with the slot.
  stop();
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

int ConnectorAsio::connect(const std::string& ip, int port) { return connect(ip, port, nullptr); }

int ConnectorAsio::connect(const std::string& ip, int port, const Handshake& handshake) {
  // Counted from here: a cut ends this call wherever it is, and the owner's
  // stop() waits for it to leave.
  return slot_.connectCall(
      -8, [&](const Slot::Call& call) { return connectWithTurn(call, ip, port, handshake); },
      [&](const Slot::Call&) { return cutConnect(ip, port); });
}

int ConnectorAsio::connectWithTurn(const Slot::Call& call, const std::string& ip, int port,
                                   const Handshake& handshake) {
  Opened opened = Opened::fresh;
  int result;
  // A cut also ends the wait for another thread's request.
  if (!request_mutex_.lockUnless([&call] { return call.cutShort(); })) return cutConnect(ip, port);
  {
    std::lock_guard<RecursiveTimedMutex> lock(request_mutex_, std::adopt_lock);
    result = openLink(call, ip, port, static_cast<bool>(handshake), opened);
  }
  if (result != 0 || !handshake || opened == Opened::done) return result;

  // The handshake's requests take the request lock one by one; a cut shuts
  // the held connection down, so the one in flight ends at once.
  Slot::Hold hold(slot_, call);
  HandshakeResult decided{-8, false};
  if (hold.link()) {
    // Only this thread's requests go without the login check meanwhile;
    // their records, as the connect's, wait for its turn (Held).
    struct InHandshake {
      ConnectorAsio& c;
      explicit InHandshake(ConnectorAsio& connector) : c(connector) {
        c.handshake_thread_ = std::this_thread::get_id();
      }
      ~InHandshake() { c.handshake_thread_ = std::thread::id(); }
    } in_handshake(*this);
    decided = handshake([&call] { return call.cutShort(); }, Records(log_, kAsioLogFile));
  }
  if (!hold.link() || call.cutShort()) {
    std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
    // Closed here unless disconnect() did already; a request of another
    // thread on it has failed at once (the cut ended it).
    if (hold.link() && lock.try_lock_for(kLockWait)) {
      const auto link = slot_.dropIf(hold.link(), tcp::Ending::own);
      slot_.end(link);
      if (!slot_.connected()) logined_ = false;
    }
    return cutConnect(ip, port);
  }
  if (!decided.keep_open) {
    std::lock_guard<RecursiveTimedMutex> lock(request_mutex_);
    disconnectLocked();
    return decided.result;
  }
  if (decided.result == 0) slot_.withLocked([&] { hold.link()->handshake_passed = true; });
  return decided.result;
}

int ConnectorAsio::cutConnect(const std::string& ip, int port) {
  // The user's own call ended it: no failure of the controller's.
  TCP_RECORD(kAsioLogFile, log_, 4)
      << "Connect to " << ip << ":" << port
      << " FAILED: " << asio::error_code(asio::error::operation_aborted).message();
  return -8;
}

int ConnectorAsio::openLink(const Slot::Call& call, const std::string& ip, int port, bool keep_same,
                            Opened& opened) {
  // An address that is no address raises before anything changes: the
  // connection there is stays.
  const auto endpoint = tcp::numericEndpoint(ip, port);
  if (keep_same && probeLocked()) {
    const Slot::Ptr live = slot_.current();
    if (live && live->ip == ip && live->port == port) {
      opened = live->handshake_passed ? Opened::done : Opened::kept;
      return 0;
    }
  }
  if (slot_.current()) {
    TCP_RECORD(kAsioLogFile, log_, 4) << "Disconnect before connect to " << ip << ":" << port;
    slot_.end(slot_.drop(tcp::Ending::own));
  }
  try {
    auto fresh = std::make_shared<Link>();
    fresh->ip = ip;
    fresh->port = port;
    Slot::Ptr replaced;
    Slot::Attempt attempt(slot_, call, std::move(fresh), replaced);
    // Blocking: only the kernel bounds the attempt (two SYN retries), unless
    // disconnect or the destruction cuts it short.
    asio::error_code ec = attempt.connect(endpoint);
    if (!ec && !attempt.commit(true)) ec = asio::error::operation_aborted;
    if (ec) {
      // The old socket is already gone: the flag must not claim otherwise.
      logined_ = false;
      if (call.cutShort()) return cutConnect(ip, port);
      TCP_RECORD(kAsioLogFile, log_, 1)
          << "Connect to " << ip << ":" << port << " FAILED: " << ec.message();
      return -8;
    }
  } catch (...) {
    logined_ = false;
    throw;
  }
  TCP_RECORD(kAsioLogFile, log_, 3) << "Connect to " << ip << ":" << port;
  opened = Opened::fresh;
  return 0;
}

void ConnectorAsio::stop() {
  // The cut comes first, so a connect waiting for the request lock that the
  // wake-up finds sees it; the connection is shut down, so a request in
  // flight on it ends at once (its thread holds the descriptor: closed
  // later, under the request lock or with the slot).
  slot_.shutAll();
  request_mutex_.wake();
  slot_.stop();
}

bool ConnectorAsio::hasConnected() {
  if (!slot_.connected()) return false;
  bool alive;
  {
    std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
    // Another thread's request is using the socket: answer from the state.
    if (!lock.try_lock_for(kLockWait)) return slot_.connected();
    alive = probeLocked();
  }
  return alive;
}

bool ConnectorAsio::probeLocked() {
  if (!slot_.connected()) return false;
  // A peek: a byte taken here would be missing from the next reply.
  Slot::Ptr lost;
  asio::error_code ec = asio::error::bad_descriptor;
  if (slot_.probe(lost, &ec)) return true;
  if (!lost) return false;
  TCP_RECORD(kAsioLogFile, log_, 4) << "Check connection with server FAILED: " << ec.message();
  logined_ = false;
  return false;
}

int ConnectorAsio::login(const std::string& /*user*/, const std::string& /*passwd*/) {
  // The remote API has no login message: this only opens the request gate.
  if (!slot_.connected()) return 0;
  logined_ = true;
  TCP_RECORD(kAsioLogFile, log_, 3) << "RPC Client login";
  return 0;
}

bool ConnectorAsio::hasLogined() { return logined_; }

int ConnectorAsio::setRequestTimeout(int milliseconds) {
  if (milliseconds > 0) request_timeout_ms_ = milliseconds;
  return 0;
}

int ConnectorAsio::logout() {
  logined_ = false;
  TCP_RECORD(kAsioLogFile, log_, 3) << "RPC Client logout";
  return 0;
}

int ConnectorAsio::disconnect() {
  // Every connect in progress ends at once, failing: one waiting for its
  // turn or for the request lock is woken to see it.
  slot_.cut();
  request_mutex_.wake();
  int result;
  {
    std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
    // Another thread's request is using the socket: leave it alone.
    if (!lock.try_lock_for(kLockWait)) return -1;
    result = disconnectLocked();
  }
  return result;
}

int ConnectorAsio::disconnectLocked() {
  bool ended = false;
  asio::error_code ec;
  slot_.endOwn(ended, ec);
  logined_ = false;
  if (!ended) return 0;
  if (ec) return -1;
  TCP_RECORD(kAsioLogFile, log_, 3) << "RPC client disconnected.";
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
  // On the thread that holds the request lock (a log handler inside a
  // connect, say) a request would overwrite the one in flight.
  if (request_mutex_.heldByThisThread())
    throw VornException::transportFailure(
        -4, "RPC client is busy(" + pendingRequest() + "): called inside that request");
  // The request's records reach the log handler once the request lock is
  // released (Held), so a handler may use this client again; a connect's
  // handshake request's, once the connect gave its turn back.
  const bool in_handshake =
      handshake_thread_.load(std::memory_order_relaxed) == std::this_thread::get_id();
  std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
  // Free in the usual case: no clock, no wait.
  const bool locked = lock.try_lock() || lock.try_lock_for(kLockWait);
  // These checks run whether or not the lock was had; they read only atomics
  // and the separately guarded pending text.
  if (!slot_.connected()) {
    logined_ = false;
    throw VornException::transportFailure(-1, "RPC client has not connected");
  }
  // The version check of a connect runs before the login: only its own
  // requests pass without it.
  if (!skip_login_check_ && !logined_ && !in_handshake)
    throw VornException::transportFailure(-2, "RPC client has not logined");
  if (!locked)
    throw VornException::transportFailure(-4, "RPC client is busy(" + pendingRequest() + ")");
  setPending(request);
  // Kept alive for this request even if a failure path drops it; none when
  // a cut (disconnect during a connect's handshake) ended it.
  const Slot::Ptr sock = slot_.live();
  if (!sock) throw VornException::transportFailure(-1, "RPC client has not connected");

  std::uint8_t header[8];
  const std::size_t header_size = buildFrameHeader(1, request.size(), header);
  parser_.reset();
  // However the request ends, a large frame (whole or partial) does not keep
  // its memory until the next request (after a reply this lets it go before
  // the reply is decoded), and nothing points at the caller's filter and
  // reply buffer any more.
  struct AtEnd {
    ConnectorAsio& c;
    ~AtEnd() {
      c.parser_.trim();
      c.filter_ = nullptr;
      c.reply_ = nullptr;
    }
  } at_end{*this};
  filter_ = filter;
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
  if (write_error && slot_.endedByUs(*sock))
    throw VornException::transportFailure(-1, "RPC client has not connected");
  if (write_error && write_error != asio::error::timed_out) {
    disconnectLocked();
    throw VornException::transportFailure(-5, "RPC send failed: " + write_error.message());
  }
  if (write_error) {
    if (frame.sent() > 0) {
      // Part of the frame is on the wire: the peer would read the next
      // request as the rest of this one. The connection cannot be used.
      disconnectLocked();
    } else {
      probeLocked();  // finds and closes a dead connection
    }
    throw VornException::transportFailure(-6, "RPC request timeout.");
  }
  if (!readReply(*sock, deadline)) {
    probeLocked();  // finds and closes a dead connection
    throw VornException::transportFailure(-6, "RPC request timeout.");
  }
}

bool ConnectorAsio::readReply(const Link& link, Clock::time_point deadline) {
  const int fd = link.fd();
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
    // A cut of the connect this request belongs to shut the socket down:
    // that is no news of the controller's, and no reason to wait.
    if (ec && slot_.endedByUs(link))
      throw VornException::transportFailure(-1, "RPC client has not connected");
    if (ec == asio::error::eof) {
      // The peer closed: nothing more is read; the request ends by its time.
      tcp::waitFor(-1, 0, deadline);
      return false;
    }
    if (ec) {
      disconnectLocked();
      throw VornException::transportFailure(-7, "RPC client recv package failed: " + ec.message());
    }
    empty_frame_seen_ = false;
    try {
      parser_.parse(buffer_.data(), n, on_frame_);
    } catch (const std::length_error& e) {
      disconnectLocked();
      throw VornException::transportFailure(
          -7, std::string("RPC client recv package failed: ") + e.what());
    }
    if (reply_ready_) return true;
    if (empty_frame_seen_ || !slot_.connected()) {
      // An empty frame ends the reading without a reply.
      tcp::waitFor(-1, 0, deadline);
      return false;
    }
    // No frame yet, or only late replies of earlier requests. A peer that
    // keeps sending must not keep the request alive past its time.
    if (Clock::now() >= deadline) return false;
    TCP_RECORD(kAsioLogFile, log_, 4) << "Read more ...";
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
