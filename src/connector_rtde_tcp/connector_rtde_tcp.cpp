// The real-time transport: connection and connection table, the "rtde"
// thread, login and logout, the probe, disconnect and destruction.
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

#include <asio/error.hpp>

#include "common_interface/json/peer_json.h"
#include "src/tcp/connection.h"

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

// The options of this channel's socket.
const tcp::ChannelOptions kOptions = [] {
  tcp::ChannelOptions o;
  o.keep_alive = true;
  o.no_delay = true;
  return o;
}();

constexpr auto kLoginLimit = std::chrono::microseconds(1000000);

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

void AsioTcp::setLogHandler(LogHandler handler) { log_.set(std::move(handler)); }

void AsioTcp::start(const std::shared_ptr<AsioTcp>& self) {
  AsioTcp* raw = self.get();
  // The thread holds the transport until it ends.
  tcp::ChannelWorker::start(
      raw, "rtde", [raw] { raw->stopThread(); }, [self] { self->run(); });
}

void AsioTcp::run() {
  armKeepAlive();
  armWatchdog();
  for (;;) {
    bool poll_now = false;
    if (!worker_.enter([&] { poll_now = worker_.logined() && connected_; })) break;
    if (poll_now) {
      poll();
    } else if (worker_.logined()) {
      // Logged in on a lost connection: say so once and wait again.
      TCP_RECORD(kLogFile, log_, 1) << "doRead FAILED: RTDE client has not connected";
      worker_.clearLogined();
    }
  }
}

void AsioTcp::poll() {
  feed(nullptr, 0);  // bytes that came with the connection table
  startRead(currentConn());
  TCP_RECORD(kLogFile, log_, 3) << "Start RTDE polling...";
  worker_.poll(
      [this] {
        std::lock_guard<std::mutex> lock(socket_mutex_);
        return conn_ && !conn_->socket.is_open();
      },
      [this](const std::exception& e) {
        // A handler's failure (the packet path catches its own) must not end
        // the thread, and with it the process.
        TCP_RECORD(kLogFile, log_, 1) << "RTDE client event failed: " << e.what();
      });
  TCP_RECORD(kLogFile, log_, 3) << "Pause RTDE polling...";
}

bool AsioTcp::connectCancelled(unsigned noted) const {
  return connect_cancels_ != noted || !worker_.running();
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
    std::size_t n = 0;
    ec = tcp::receive(fd, chunk, sizeof chunk, n);
    if (ec == asio::error::would_block) continue;
    if (ec) return false;  // the end of the stream included
    got.append(chunk, n);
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
      TCP_RECORD(kLogFile, log_, 2) << "RTDE client already connected";
      return 1;
    }
    std::shared_ptr<Conn> old;
    {
      std::lock_guard<std::mutex> sl(socket_mutex_);
      old = std::move(conn_);
      asio::error_code ignored;
      if (old && old->socket.is_open()) {
        old->closed_by_us = true;
        old->socket.close(ignored);
      }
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
  tcp::openSocket(sock, kOptions);
  const asio::ip::tcp::endpoint endpoint = tcp::numericEndpoint(ip, port);
  asio::error_code ignored;

  // Non-blocking, so a disconnect or the destruction can end the wait; the
  // kernel still bounds it (two SYN retries).
  asio::error_code ec = tcp::connectSocket(
      sock.native_handle(), endpoint,
      [this, noted](int fd, short events) { return waitReady(fd, events, nullptr, noted); });
  if (ec) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client connect info FAILED: " << ec.message();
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
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client recv connect info FAILED: "
                                  << (too_large ? std::string("connection table too large")
                                                : ec.message());
    return -1;
  }
  json table;
  try {
    parsePeerJson(text.data(), text.size(), table);
  } catch (const PeerDepthError& e) {
    keep();
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client recv connect info FAILED: " << e.what();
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
      lost_ = false;  // what the lost connection left now belongs to this one
      connected_ = true;
      return 0;
    }
  }
  sock.close(ignored);
  TCP_RECORD(kLogFile, log_, 1) << "RTDE client recv connect info FAILED: "
                                << asio::error_code(asio::error::operation_aborted).message();
  return -1;
}

bool AsioTcp::hasConnected() {
  if (!connected_) return false;
  std::shared_ptr<Conn> dropped;
  {
    std::lock_guard<std::mutex> sl(socket_mutex_);
    // A peek, without switching the socket's mode.
    if (conn_ && conn_->socket.is_open() && !tcp::probe(conn_->socket.native_handle())) return true;
    connected_ = false;
    lost_ = true;
    dropped = std::move(conn_);
    asio::error_code ignored;
    if (dropped) dropped->socket.close(ignored);
  }
  worker_.clearLogined();
  requestPause();
  return false;
}

bool AsioTcp::hasConnected1(std::function<void(bool)> callback) {
  {
    std::lock_guard<std::mutex> lock(callback_mutex_);
    connection_callback_.swap(callback);
  }
  return hasConnected();  // the previous callback is released here, unlocked
}

int AsioTcp::login() {
  if (!hasConnected()) return -1;
  std::chrono::microseconds waited;
  if (worker_.login(kLoginLimit, waited)) {
    TCP_RECORD(kLogFile, log_, 3) << "RTDE client login succeed.";
    return 0;
  }
  TCP_RECORD(kLogFile, log_, 1) << "RTDE client login TIMEOUT: " << waited.count() << "us";
  return -1;
}

int AsioTcp::logout() {
  worker_.clearLogined();
  requestPause();
  return 0;
}

// Pauses now, not at the next tick.
void AsioTcp::requestPause() { worker_.requestPause(); }

int AsioTcp::disconnect() {
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    cancelConnect();
  }
  return closeConnection(Ending::own);
}

int AsioTcp::closeConnection(Ending ending) {
  asio::error_code ec;
  // Released after the locks: a dropped callable may take another lock (a
  // Python callable takes the interpreter lock).
  Subscriptions dropped_subscriptions;
  std::shared_ptr<Conn> dropped;
  {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!connected_) {
      // What a lost connection left behind goes too, without a record:
      // nothing is closed.
      if (lost_.exchange(false)) forgetConnection(dropped_subscriptions, Ending::lost);
      return 0;
    }
    {
      std::lock_guard<std::mutex> sl(socket_mutex_);
      dropped = std::move(conn_);
      if (dropped) {
        dropped->closed_by_us = ending == Ending::own;
        dropped->socket.close(ec);
      }
    }
    worker_.clearLogined();
    connected_ = false;
    requestPause();
    forgetConnection(dropped_subscriptions, ending);
  }
  // Records after unlocking: on the "rtde" thread a handler waiting for a
  // lock whose holder waits for the transport lock would deadlock.
  if (ec) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client disconnect FAILED: " << ec.message();
    return -1;
  }
  TCP_RECORD(kLogFile, log_, 3) << "RTDE client disconnected.";
  return 0;
}

void AsioTcp::forgetConnection(Subscriptions& dropped, Ending ending) {
  requestParserReset(std::string());
  {
    std::lock_guard<std::mutex> rl(registry_mutex_);
    if (ending == Ending::own) {
      // Packets the reader still holds are of topics the caller gave up.
      const auto now = Clock::now();
      for (const auto& s : subscriptions_) withdraw(s.first, now);
      for (const auto& t : output_topics_) withdraw(t.first, now);
    }
    free_input_ = allChanels();
    free_output_ = allChanels();
    input_topics_.clear();
    output_topics_.clear();
    dropped.swap(subscriptions_);
    counts_.clear();
  }
  input_map_.clear();
  output_map_.clear();
  version_ = -1;
}

void AsioTcp::shutdown() {
  worker_.clearLogined();
  disconnect();
  stopThread();
  {
    // A connect cut short leaves at once; the transport must outlive it.
    std::unique_lock<std::mutex> lock(connecting_mutex_);
    connecting_done_.wait_for(lock, std::chrono::milliseconds(500),
                              [this] { return connecting_ == 0; });
  }
  // Destroyed from a subscriber or handler: the thread holds the transport
  // and ends by itself once this handler returns (join waits for nothing).
  tcp::ChannelWorker::join(this);
}

void AsioTcp::stopThread() {
  {
    std::lock_guard<std::mutex> sl(socket_mutex_);
    asio::error_code ignored;
    if (conn_) {
      conn_->closed_by_us = true;
      conn_->socket.close(ignored);
    }
  }
  io_.stop();  // first: the thread leaves its loop even while the lock is held
  {
    // Under the transport lock: a connect looks at its cancel under it.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    cancelConnect();
  }
  worker_.stop();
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
