#include "src/connector_asio/connector_asio.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include <asio/connect.hpp>
#include <asio/ip/address.hpp>
#include <asio/write.hpp>
#include <nlohmann/json.hpp>

#include "common_interface/vorn_exception.h"
#include "src/connector_asio/socket_options.h"

namespace kesh {
namespace vorn_sdk {

using common_interface::VornException;

namespace {

constexpr auto kLockWait = std::chrono::milliseconds(100);

// Reads the top-level "id" of a JSON-RPC message and stops there, so a
// request or reply is not parsed twice in full on the hot path. `id` is the
// id's compact JSON, empty when the message has none usable (null, an object
// or an array) or is not JSON up to that point.
class IdScanner : public nlohmann::json_sax<nlohmann::json> {
 public:
  std::string id;

  bool null() override { return take(nullptr); }
  bool boolean(bool v) override { return take(v); }
  bool number_integer(number_integer_t v) override { return take(v); }
  bool number_unsigned(number_unsigned_t v) override { return take(v); }
  bool number_float(number_float_t v, const string_t&) override { return take(v); }
  bool string(string_t& v) override { return take(v); }
  bool binary(binary_t&) override { return take(nullptr); }
  bool start_object(std::size_t) override { return nest(); }
  bool start_array(std::size_t) override { return nest(); }
  bool end_object() override { return --depth_, true; }
  bool end_array() override { return --depth_, true; }
  bool key(string_t& k) override {
    want_ = depth_ == 1 && k == "id";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  bool take(const nlohmann::json& v) {
    if (!want_) return true;
    if (!v.is_null()) id = v.dump();
    return false;  // found: stop reading
  }
  bool nest() {
    if (want_) return false;  // an object or array id is not usable
    ++depth_;
    return true;
  }
  int depth_ = 0;
  bool want_ = false;
};

std::string idOf(const char* text, std::size_t length) {
  IdScanner scanner;
  nlohmann::json::sax_parse(text, text + length, &scanner, nlohmann::json::input_format_t::json,
                            false);
  return scanner.id;
}

}  // namespace

ConnectorAsio::ConnectorAsio() : timer_(io_) {}

ConnectorAsio::~ConnectorAsio() {
  std::lock_guard<RecursiveTimedMutex> lock(request_mutex_);
  asio::error_code ec;
  closeSocket(ec);
}

LogHandler ConnectorAsio::handler() {
  std::lock_guard<std::mutex> lock(handler_mutex_);
  return log_handler_;
}

void ConnectorAsio::setLogHandler(LogHandler handler) {
  if (!handler) return;
  std::lock_guard<std::mutex> lock(handler_mutex_);
  log_handler_ = std::move(handler);
}

LogHandler ConnectorAsio::getLogHandler() { return handler(); }

std::string ConnectorAsio::pendingRequest() {
  std::lock_guard<std::mutex> lock(pending_mutex_);
  return pending_request_;
}

void ConnectorAsio::closeSocket(asio::error_code& ec) {
  if (socket_) {
    socket_->close(ec);
    socket_.reset();
  }
  has_socket_ = false;
}

int ConnectorAsio::connect(const std::string& ip, int port) {
  std::lock_guard<RecursiveTimedMutex> lock(request_mutex_);
  if (socket_) {
    ZUDIRO_LOG(handler(), 4) << "Disconnect before connect to " << ip << ":" << port;
    asio::error_code ignored;
    closeSocket(ignored);
    io_.restart();
  }
  try {
    asio::ip::tcp::endpoint endpoint(asio::ip::make_address(ip), static_cast<uint16_t>(port));
    auto sock = std::make_shared<asio::ip::tcp::socket>(io_);
    sock->open(asio::ip::tcp::v4());
    sock->set_option(asio::socket_base::keep_alive(true));
    sock->set_option(asio::ip::tcp::no_delay(true));
    asio::error_code ignored;
    setIntOption(sock->native_handle(), IPPROTO_TCP, TCP_SYNCNT, 2, ignored);
    setTimeoutOption(sock->native_handle(), SO_RCVTIMEO);
    setTimeoutOption(sock->native_handle(), SO_SNDTIMEO);

    asio::error_code ec;
    sock->connect(endpoint, ec);
    if (ec) {
      // The old socket is already gone: the flags must not claim otherwise.
      connected_ = false;
      logined_ = false;
      ZUDIRO_LOG(handler(), 1) << "Connect to " << ip << ":" << port << " FAILED: " << ec.message();
      return -8;
    }
    socket_ = std::move(sock);
    has_socket_ = true;
    connected_ = true;
  } catch (...) {
    connected_ = false;
    logined_ = false;
    throw;
  }
  ZUDIRO_LOG(handler(), 3) << "Connect to " << ip << ":" << port;
  return 0;
}

bool ConnectorAsio::hasConnected() {
  if (!connected_) return false;
  std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
  // Another thread's request is using the socket: answer from the flag.
  if (!lock.try_lock_for(kLockWait)) return connected_;
  if (!connected_) return false;

  asio::error_code ec;
  if (!socket_) {
    ec = asio::error::bad_descriptor;
  } else {
    // Peek: a byte taken here would be missing from the next reply.
    char byte;
    ssize_t r = ::recv(socket_->native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    if (r > 0) return true;
    if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    ec = r == 0 ? asio::error_code(asio::error::eof)
                : asio::error_code(errno, asio::system_category());
  }
  ZUDIRO_LOG(handler(), 4) << "Check connection with server FAILED: " << ec.message();
  connected_ = false;
  asio::error_code ignored;
  closeSocket(ignored);
  logined_ = false;
  io_.stop();
  return false;
}

int ConnectorAsio::login(const std::string& /*user*/, const std::string& /*passwd*/) {
  // The remote API has no login message: this only opens the request gate.
  if (!connected_) return 0;
  logined_ = true;
  ZUDIRO_LOG(handler(), 3) << "RPC Client login";
  return 0;
}

bool ConnectorAsio::hasLogined() { return logined_; }

int ConnectorAsio::setRequestTimeout(int milliseconds) {
  if (milliseconds > 0) request_timeout_ms_ = milliseconds;
  return 0;
}

int ConnectorAsio::logout() {
  logined_ = false;
  ZUDIRO_LOG(handler(), 3) << "RPC Client logout";
  return 0;
}

int ConnectorAsio::disconnect() {
  std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
  // Another thread's request is using the socket: leave it alone.
  if (!lock.try_lock_for(kLockWait)) return -1;
  if (!connected_) return 0;
  asio::error_code ec;
  closeSocket(ec);
  connected_ = false;
  logined_ = false;
  io_.stop();
  if (ec) return -1;
  ZUDIRO_LOG(handler(), 3) << "RPC client disconnected.";
  return 0;
}

void ConnectorAsio::setSkipLoginCheck(bool skip) { skip_login_check_ = skip; }

std::string ConnectorAsio::Send(const std::string& request) {
  std::unique_lock<RecursiveTimedMutex> lock(request_mutex_, std::defer_lock);
  const bool locked = lock.try_lock_for(kLockWait);
  // These checks run whether or not the lock was had; they read only atomics
  // and the separately guarded pending text.
  if (!connected_) {
    logined_ = false;
    throw VornException(-1, "RPC client has not connected");
  }
  if (!skip_login_check_ && !logined_) throw VornException(-2, "RPC client has not logined");
  if (!has_socket_) {
    connected_ = false;
    logined_ = false;
    throw VornException(-3, "RPC client socket has not open");
  }
  if (!locked) throw VornException(-4, "RPC client is busy(" + pendingRequest() + ")");
  {
    std::lock_guard<std::mutex> pending(pending_mutex_);
    pending_request_ = request;
  }
  // Keep the socket alive for this request even if a failure path drops it.
  std::shared_ptr<asio::ip::tcp::socket> sock = socket_;
  if (!sock) throw VornException(-3, "RPC client socket has not open");

  frame_.clear();
  buildFrame(1, request.data(), request.size(), frame_);
  request_id_ = idOf(request.data(), request.size());
  parser_.reset();

  asio::error_code ignored;
  setIntOption(sock->native_handle(), IPPROTO_TCP, TCP_QUICKACK, 1, ignored);
  sock->set_option(asio::ip::tcp::no_delay(true));

  io_.restart();
  reply_.clear();
  reply_ready_ = false;
  failure_ = Failure{};
  timer_fired_ = false;

  timer_.expires_after(std::chrono::milliseconds(request_timeout_ms_.load()));
  ++outstanding_;
  timer_.async_wait([this](const asio::error_code& ec) {
    --outstanding_;
    // Our own cancel never counts as a timeout.
    if (ec != asio::error::operation_aborted) timer_fired_ = true;
  });
  ++outstanding_;
  asio::async_write(*sock, asio::buffer(frame_), [this](const asio::error_code& ec, std::size_t) {
    --outstanding_;
    if (ec == asio::error::operation_aborted) return;
    if (ec) {
      disconnect();
      failure_ = {-5, "RPC send failed: " + ec.message()};
      return;
    }
    startRead();
  });

  bool timed_out = false;
  try {
    while (!reply_ready_ && failure_.code == 0) {
      if (io_.run_one() == 0) break;  // stopped, or nothing left to wait for
      if (reply_ready_ || failure_.code != 0) break;
      if (timer_fired_) {
        hasConnected();  // finds and closes a dead connection
        timed_out = true;
        break;
      }
    }
  } catch (...) {
    finishRequest(*sock);
    throw;
  }
  finishRequest(*sock);

  if (failure_.code != 0) throw VornException(failure_.code, failure_.message);
  if (timed_out) throw VornException(-6, "RPC request timeout.");
  return std::move(reply_);
}

void ConnectorAsio::startRead() {
  if (!socket_) return;
  asio::error_code ignored;
  setIntOption(socket_->native_handle(), IPPROTO_TCP, TCP_QUICKACK, 1, ignored);
  setIntOption(socket_->native_handle(), IPPROTO_TCP, TCP_NODELAY, 1, ignored);
  buffer_.fill(0);
  ++outstanding_;
  socket_->async_read_some(asio::buffer(buffer_),
                           [this](const asio::error_code& ec, std::size_t n) {
                             --outstanding_;
                             onRead(ec, n);
                           });
}

void ConnectorAsio::onRead(const asio::error_code& ec, std::size_t n) {
  if (ec == asio::error::operation_aborted) return;
  if (ec == asio::error::eof) return;  // the peer closed: the request ends by its timer
  if (ec) {
    disconnect();
    failure_ = {-7, "RPC client recv package failed: " + ec.message()};
    return;
  }
  empty_frame_seen_ = false;
  try {
    parser_.parse(buffer_.data(), n,
                  [this](char* payload, std::size_t length, char) { onFrame(payload, length); });
  } catch (const std::length_error& e) {
    disconnect();
    failure_ = {-7, std::string("RPC client recv package failed: ") + e.what()};
    return;
  }
  if (reply_ready_ || empty_frame_seen_) return;
  // No frame yet, or only late replies of earlier requests.
  if (connected_) {
    ZUDIRO_LOG(handler(), 4) << "Read more ...";
    startRead();
  }
}

void ConnectorAsio::onFrame(const char* payload, std::size_t length) {
  if (length == 0) {
    empty_frame_seen_ = true;
    return;
  }
  if (!isOwnReply(payload, length)) return;  // a late reply of an earlier request
  reply_.assign(payload, length);
  reply_ready_ = true;
}

bool ConnectorAsio::isOwnReply(const char* payload, std::size_t length) const {
  if (request_id_.empty()) return true;
  std::string id = idOf(payload, length);
  if (id.empty() || id == request_id_) return true;
  // Another request's reply is dropped only when it is JSON at all: a reply
  // that is not is taken, so the JSON-RPC layer reports it.
  return !nlohmann::json::accept(payload, payload + length);
}

void ConnectorAsio::finishRequest(asio::ip::tcp::socket& sock) {
  // Nothing of this request may run inside a later one: cancel what is still
  // pending and run the completions now (they see operation_aborted).
  asio::error_code ignored;
  timer_.cancel();
  sock.cancel(ignored);
  io_.restart();
  while (outstanding_ > 0) {
    if (io_.run_one() == 0) io_.restart();
  }
  io_.restart();
}

}  // namespace vorn_sdk
}  // namespace kesh
