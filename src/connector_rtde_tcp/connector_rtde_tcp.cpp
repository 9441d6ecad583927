// The real-time transport: connection and connection table, the "rtde"
// thread, login and logout, the probe, disconnect and destruction.
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"

#include <cxxabi.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include <asio/error.hpp>
#include <asio/ip/address.hpp>
#include <asio/post.hpp>

#include "src/client_threads.h"
#include "src/connector_asio/socket_options.h"

namespace kesh {
namespace vorn_sdk {
namespace rtde {

using nlohmann::json;

namespace {

const char kTableEnd[] = "}\n\n";

// A missing key reads as null, so it fails with the type error of the
// expected type ("type must be object, but is null"), as a wrong type does.
const json& member(const json& j, const char* key) {
  static const json null_value;
  if (!j.is_object()) return null_value;
  auto it = j.find(key);
  return it == j.end() ? null_value : *it;
}

std::map<std::string, int> nameMap(const json& j) {
  // Anything but an object raises the library's own type error.
  if (!j.is_object()) (void)j.get<std::map<std::string, json>>();
  std::map<std::string, int> out;
  for (const auto& item : j.items()) out[item.key()] = peerInteger<int>(item.value());
  return out;
}

asio::error_code lastError() { return asio::error_code(errno, asio::system_category()); }

std::set<int> allChanels() {
  std::set<int> s;
  for (int i = 0; i < 100; ++i) s.insert(i);
  return s;
}

}  // namespace

AsioTcp::AsioTcp()
    : keepalive_timer_(io_),
      watchdog_timer_(io_),
      free_input_(allChanels()),
      free_output_(allChanels()),
      parser_([this](char* payload, std::size_t length, char) { handlePackage(payload, length); },
              kMaxRtdePacketBytes) {
  wake_fd_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  if (wake_fd_ < 0) throw std::system_error(errno, std::system_category(), "eventfd");
}

AsioTcp::~AsioTcp() { ::close(wake_fd_); }

LogHandler AsioTcp::handler() {
  std::lock_guard<std::mutex> lock(handler_mutex_);
  return log_handler_;
}

void AsioTcp::setLogHandler(LogHandler handler) {
  if (!handler) return;
  std::lock_guard<std::mutex> lock(handler_mutex_);
  log_handler_ = std::move(handler);
}

void AsioTcp::start(const std::shared_ptr<AsioTcp>& self) {
  AsioTcp* raw = self.get();
  client_threads::enter(raw, [raw] { raw->stopThread(); });
  try {
    self->thread_ = std::make_shared<std::thread>([self] {
      client_threads::Leaving leaving{self.get()};
      self->run();
    });
  } catch (...) {
    client_threads::leave(raw);
    throw;
  }
}

void AsioTcp::run() {
  ::pthread_setname_np(::pthread_self(), "rtde");
  armKeepAlive();
  armWatchdog();
  for (;;) {
    bool poll_now;
    {
      std::unique_lock<std::recursive_mutex> lock(mutex_);
      while (running_ && !logined_) wake_.wait(lock);
      acknowledged_ = true;
      pauses_seen_ = pause_requests_;
      // Only this thread restarts the loop: asio forbids a restart while
      // another thread runs it.
      io_.restart();
      if (!running_) break;
      poll_now = logined_ && connected_;
    }
    if (poll_now) {
      poll();
    } else if (logined_) {
      // Logged in on a lost connection: say so once and wait again.
      ZUDIRO_LOG_AS(kLogFile, handler(), 1) << "doRead FAILED: RTDE client has not connected";
      logined_ = false;
    }
  }
}

void AsioTcp::poll() {
  feed(nullptr, 0);  // bytes that came with the connection table
  startRead(currentConn());
  ZUDIRO_LOG_AS(kLogFile, handler(), 3) << "Start RTDE polling...";
  while (logined_) {
    try {
      if (io_.run_one() == 0) break;  // stopped: the client is going away
    } catch (const abi::__forced_unwind&) {
      throw;
    } catch (const std::exception& e) {
      // A handler's failure (the packet path catches its own) must not end
      // the thread, and with it the process.
      ZUDIRO_LOG_AS(kLogFile, handler(), 1) << "RTDE client event failed: " << e.what();
    }
    if (pause_requests_ != pauses_seen_) break;
    bool closed;
    {
      std::lock_guard<std::mutex> lock(socket_mutex_);
      closed = conn_ && !conn_->socket.is_open();
    }
    if (closed && logined_) logined_ = false;
  }
  ZUDIRO_LOG_AS(kLogFile, handler(), 3) << "Pause RTDE polling...";
}

bool AsioTcp::connectCancelled(unsigned noted) const {
  return connect_cancels_ != noted || !running_;
}

void AsioTcp::cancelConnect() {
  // Under the transport lock, so a connect notes the count and empties the
  // descriptor either before or after, never between.
  ++connect_cancels_;
  const std::uint64_t one = 1;
  (void)!::write(wake_fd_, &one, sizeof one);
}

asio::error_code AsioTcp::waitReady(int fd, short events, const Clock::time_point* deadline,
                                    unsigned noted) {
  for (;;) {
    if (connectCancelled(noted)) return asio::error::operation_aborted;
    int timeout = -1;
    if (deadline) {
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
      if (left <= 0) return asio::error_code(EAGAIN, asio::system_category());
      timeout = static_cast<int>(std::min<long long>(left + 1, 1 << 30));
    }
    pollfd p[2] = {{fd, events, 0}, {wake_fd_, POLLIN, 0}};
    const int r = ::poll(p, 2, timeout);
    if (r < 0) {
      if (errno == EINTR) continue;
      return lastError();
    }
    if (p[1].revents) {
      std::uint64_t count;
      (void)!::read(wake_fd_, &count, sizeof count);
      continue;  // a cancel of this connect, or a stale one: looked at above
    }
    if (p[0].revents) return {};
  }
}

asio::error_code AsioTcp::connectSocket(asio::ip::tcp::socket& sock,
                                        const asio::ip::tcp::endpoint& endpoint,
                                        unsigned noted) {
  // Non-blocking, so a disconnect or the destruction can end the wait; the
  // kernel still bounds it (two SYN retries).
  const int fd = sock.native_handle();
  const int flags = ::fcntl(fd, F_GETFL);
  ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  asio::error_code ec;
  if (::connect(fd, endpoint.data(), static_cast<socklen_t>(endpoint.size())) != 0) {
    if (errno != EINPROGRESS) {
      ec = lastError();
    } else {
      ec = waitReady(fd, POLLOUT, nullptr, noted);
      if (!ec) {
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) err = errno;
        if (err) ec = asio::error_code(err, asio::system_category());
      }
    }
  }
  ::fcntl(fd, F_SETFL, flags);
  return ec;
}

// Receives until "}\n\n" within one deadline for the whole table. Returns
// the text and the bytes after it, or fails with `ec` / `too_large`.
bool AsioTcp::readTable(int fd, unsigned noted, std::string& text, std::string& rest,
                        asio::error_code& ec, bool& too_large) {
  const Clock::time_point deadline =
      Clock::now() + std::chrono::milliseconds(table_deadline_ms_.load());
  std::string got;
  std::size_t scan = 0;
  char chunk[4096];
  for (;;) {
    const std::size_t end = got.find(kTableEnd, scan);
    if (end != std::string::npos) {
      rest = got.substr(end + 3);
      got.resize(end + 3);
      text = std::move(got);
      return true;
    }
    scan = got.size() < 2 ? 0 : got.size() - 2;
    if (got.size() >= kMaxTableBytes) {
      too_large = true;
      return false;
    }
    ec = waitReady(fd, POLLIN, &deadline, noted);
    if (ec) return false;
    const ssize_t n = ::recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (n == 0) {
      ec = asio::error::eof;
      return false;
    }
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) continue;
      ec = lastError();
      return false;
    }
    got.append(chunk, static_cast<std::size_t>(n));
  }
}

int AsioTcp::connect(const std::string& ip, int port) {
  // A second connect waits for this one; disconnect and the destruction do
  // not: they cut it short.
  std::lock_guard<std::mutex> serial(connect_mutex_);
  // Counted for shutdown, which must not free the transport under it.
  struct Counted {
    AsioTcp& self;
    bool counted = false;
    ~Counted() {
      if (!counted) return;
      std::lock_guard<std::mutex> lock(self.connecting_mutex_);
      --self.connecting_;
      self.connecting_done_.notify_all();
    }
  } counted{*this};

  unsigned noted;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (hasConnected()) {
      ZUDIRO_LOG_AS(kLogFile, handler(), 2) << "RTDE client already connected";
      return 1;
    }
    std::shared_ptr<Conn> old;
    {
      std::lock_guard<std::mutex> sl(socket_mutex_);
      old = std::move(conn_);
      asio::error_code ignored;
      if (old) old->socket.close(ignored);
    }
    connected_ = false;
    // From here a disconnect or the destruction cuts this connect short:
    // both count their cancel under this lock.
    std::uint64_t stale;
    (void)!::read(wake_fd_, &stale, sizeof stale);
    noted = connect_cancels_;
    std::lock_guard<std::mutex> cl(connecting_mutex_);
    ++connecting_;
    counted.counted = true;
  }

  // Built on a local object: nothing else sees the socket until it is set up.
  auto conn = std::make_shared<Conn>(io_);
  asio::ip::tcp::socket& sock = conn->socket;
  sock.open(asio::ip::tcp::v4());
  sock.set_option(asio::socket_base::keep_alive(true));
  sock.set_option(asio::ip::tcp::no_delay(true));
  asio::error_code ignored;
  setIntOption(sock, IPPROTO_TCP, TCP_SYNCNT, 2, ignored);
  setTimeoutOption(sock, SO_RCVTIMEO);
  setTimeoutOption(sock, SO_SNDTIMEO);
  asio::ip::tcp::endpoint endpoint(asio::ip::make_address(ip),
                                   static_cast<std::uint16_t>(port & 0xFFFF));

  asio::error_code ec = connectSocket(sock, endpoint, noted);
  if (ec) {
    ZUDIRO_LOG_AS(kLogFile, handler(), 1) << "RTDE client connect info FAILED: " << ec.message();
    return -1;
  }
  // Kept (closed by the next connect or the destruction) when the table
  // fails; closed at once when the connect is cut short.
  auto keep = [&] {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    std::lock_guard<std::mutex> sl(socket_mutex_);
    if (connectCancelled(noted)) {
      sock.close(ignored);
    } else {
      conn_ = conn;
    }
  };

  std::string text, rest;
  bool too_large = false;
  if (!readTable(sock.native_handle(), noted, text, rest, ec, too_large)) {
    keep();
    ZUDIRO_LOG_AS(kLogFile, handler(), 1)
        << "RTDE client recv connect info FAILED: "
        << (too_large ? std::string("connection table too large") : ec.message());
    return -1;
  }
  json table;
  try {
    parsePeerJson(text.data(), text.size(), table);
  } catch (const PeerDepthError& e) {
    keep();
    ZUDIRO_LOG_AS(kLogFile, handler(), 1) << "RTDE client recv connect info FAILED: " << e.what();
    return -1;
  }
  (void)member(table, "protocol").get<std::string>();
  const int version = peerInteger<int>(member(table, "version"));
  auto input = nameMap(member(table, "input"));
  auto output = nameMap(member(table, "output"));

  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!connectCancelled(noted)) {
      {
        std::lock_guard<std::mutex> sl(socket_mutex_);
        conn_ = conn;
      }
      version_ = version;
      input_map_ = std::move(input);
      output_map_ = std::move(output);
      // A new stream: the reader starts over, with what followed the table.
      requestParserReset(std::move(rest));
      connected_ = true;
      return 0;
    }
  }
  sock.close(ignored);
  ZUDIRO_LOG_AS(kLogFile, handler(), 1)
      << "RTDE client recv connect info FAILED: "
      << asio::error_code(asio::error::operation_aborted).message();
  return -1;
}

bool AsioTcp::hasConnected() {
  if (!connected_) return false;
  std::shared_ptr<Conn> dropped;
  {
    std::lock_guard<std::mutex> sl(socket_mutex_);
    if (conn_ && conn_->socket.is_open()) {
      // Peek without blocking and without switching the socket's mode.
      char byte;
      ssize_t r = ::recv(conn_->socket.native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
      if (r > 0 || (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))) return true;
    }
    connected_ = false;
    dropped = std::move(conn_);
    asio::error_code ignored;
    if (dropped) dropped->socket.close(ignored);
  }
  logined_ = false;
  requestPause();
  return false;
}

bool AsioTcp::hasConnected1(std::function<void(bool)> callback) {
  {
    std::lock_guard<std::mutex> lock(handler_mutex_);
    connection_callback_.swap(callback);
  }
  return hasConnected();  // the previous callback is released here, unlocked
}

int AsioTcp::login() {
  if (!hasConnected()) return -1;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    logined_ = true;
    acknowledged_ = false;
    wake_.notify_all();
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    if (acknowledged_) {
      ZUDIRO_LOG_AS(kLogFile, handler(), 3) << "RTDE client login succeed.";
      return 0;
    }
    std::this_thread::yield();
    auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count();
    if (waited > 1000000) {
      ZUDIRO_LOG_AS(kLogFile, handler(), 1) << "RTDE client login TIMEOUT: " << waited << "us";
      return -1;
    }
  }
}

int AsioTcp::logout() {
  logined_ = false;
  requestPause();
  return 0;
}

void AsioTcp::requestPause() {
  // Counted, so a login that sets the flag again before the thread looks
  // still makes it pause and acknowledge; the no-op wakes a thread blocked
  // in the loop so it pauses now, not at the next tick.
  ++pause_requests_;
  asio::post(io_, [] {});
}

int AsioTcp::disconnect() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    cancelConnect();
  }
  return closeConnection();
}

int AsioTcp::closeConnection() {
  asio::error_code ec;
  // Released after the locks: a dropped callable may take another lock (a
  // Python callable takes the interpreter lock).
  Subscriptions dropped_subscriptions;
  std::shared_ptr<Conn> dropped;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!connected_) return 0;
    {
      std::lock_guard<std::mutex> sl(socket_mutex_);
      dropped = std::move(conn_);
      if (dropped) dropped->socket.close(ec);
    }
    logined_ = false;
    connected_ = false;
    requestPause();
    requestParserReset(std::string());
    {
      std::lock_guard<std::mutex> rl(registry_mutex_);
      free_input_ = allChanels();
      free_output_ = allChanels();
      input_topics_.clear();
      output_topics_.clear();
      dropped_subscriptions.swap(subscriptions_);
      counts_.clear();
    }
    input_map_.clear();
    output_map_.clear();
    version_ = -1;
    if (!ec) wake_.notify_one();
  }
  // Records after unlocking: on the "rtde" thread a handler waiting for a
  // lock whose holder waits for the transport lock would deadlock.
  if (ec) {
    ZUDIRO_LOG_AS(kLogFile, handler(), 1) << "RTDE client disconnect FAILED: " << ec.message();
    return -1;
  }
  ZUDIRO_LOG_AS(kLogFile, handler(), 3) << "RTDE client disconnected.";
  return 0;
}

void AsioTcp::shutdown() {
  logined_ = false;
  disconnect();
  stopThread();
  {
    // A connect cut short leaves at once; the transport must outlive it.
    std::unique_lock<std::mutex> lock(connecting_mutex_);
    connecting_done_.wait_for(lock, std::chrono::milliseconds(500),
                              [this] { return connecting_ == 0; });
  }
  if (!thread_) return;
  if (thread_->get_id() == std::this_thread::get_id()) {
    // Destroyed from a subscriber or handler: the thread holds the transport
    // and ends by itself once this handler returns.
    thread_->detach();
  } else if (thread_->joinable()) {
    thread_->join();
  }
}

void AsioTcp::stopThread() {
  {
    std::lock_guard<std::mutex> sl(socket_mutex_);
    asio::error_code ignored;
    if (conn_) conn_->socket.close(ignored);
  }
  io_.stop();
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    running_ = false;
    logined_ = false;
    cancelConnect();
    wake_.notify_one();
  }
  io_.stop();  // again: the thread may have restarted the loop in between
}

std::map<std::string, int> AsioTcp::getInputMaps() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return input_map_;
}

std::map<std::string, int> AsioTcp::getOutputMaps() {
  std::lock_guard<std::recursive_mutex> lock(mutex_);
  return output_map_;
}

std::unordered_map<int, common_interface::RtdeRecipe> AsioTcp::getRegisteredInputRecipe() {
  std::lock_guard<std::mutex> lock(registry_mutex_);
  return input_topics_;
}

std::unordered_map<int, common_interface::RtdeRecipe> AsioTcp::getRegisteredOutputRecipe() {
  std::lock_guard<std::mutex> lock(registry_mutex_);
  return output_topics_;
}

std::shared_ptr<AsioTcp::Conn> AsioTcp::currentConn() {
  std::lock_guard<std::mutex> lock(socket_mutex_);
  return conn_;
}

std::size_t AsioTcp::pendingWriteBytes() {
  std::lock_guard<RecursiveTimedMutex> lock(write_mutex_);
  const auto conn = currentConn();
  return conn ? conn->pending.size() : 0;
}

bool AsioTcp::connectInProgress() {
  std::lock_guard<std::mutex> lock(connecting_mutex_);
  return connecting_ > 0;
}

bool AsioTcp::readInFlight(const std::shared_ptr<Conn>& conn) {
  std::lock_guard<std::mutex> lock(socket_mutex_);
  return conn && conn->reading;
}

void AsioTcp::requestParserReset(std::string leftover) {
  std::lock_guard<std::mutex> lock(feed_mutex_);
  reset_parser_ = true;
  leftover_ = std::move(leftover);
}

}  // namespace rtde
}  // namespace vorn_sdk
}  // namespace kesh
