// The real-time transport: connection and connection table, the "rtde"
// thread, login and logout, the probe, disconnect and destruction.
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"

#include <poll.h>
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

// This channel's connection: keep-alive and no-delay; a cancellable connect;
// every write holds the slot's lock around its send, so an ended link is
// closed at once.
const tcp::SlotPolicy kRtdePolicy{tcp::ChannelOptions{/*keep_alive=*/true, /*no_delay=*/true},
                                  tcp::ConnectMode::cancellable, tcp::LinkEnd::close};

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
      slot_(kRtdePolicy),
      free_input_(allChanels()),
      free_output_(allChanels()),
      parser_([this](char* payload, std::size_t length, char) { handlePackage(payload, length); },
              kMaxRtdePacketBytes) {}

AsioTcp::~AsioTcp() = default;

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
    if (!worker_.enter([&] { poll_now = worker_.logined() && slot_.connected(); })) break;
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
  const auto conn = currentConn();
  // Bytes that came with the connection table.
  if (feed(conn, nullptr, 0)) reader_.start(conn);
  TCP_RECORD(kLogFile, log_, 3) << "Start RTDE polling...";
  worker_.poll([this] { return !slot_.linkOpen(); },
               [this](const std::exception& e) {
                 // A handler's failure (the packet path catches its own) must not end
                 // the thread, and with it the process.
                 TCP_RECORD(kLogFile, log_, 1) << "RTDE client event failed: " << e.what();
               });
  TCP_RECORD(kLogFile, log_, 3) << "Pause RTDE polling...";
}

// Receives until "}\n\n" within one deadline for the whole table. Returns
// the text and the bytes after it, or fails with `ec` / `too_large`.
bool AsioTcp::readTable(tcp::Slot<Conn>::Attempt& attempt, std::string& text, std::string& rest,
                        asio::error_code& ec, bool& too_large) {
  const int fd = attempt.link().fd();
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
    ec = attempt.wait(POLLIN, &deadline);
    if (ec) return false;
    std::size_t n = 0;
    ec = tcp::receive(fd, chunk, sizeof chunk, n);
    if (ec == asio::error::would_block) continue;
    if (ec) return false;  // the end of the stream included
    got.append(chunk, n);
  }
}

int AsioTcp::connect(const std::string& ip, int port) {
  // Counted from here: a disconnect or the destruction cuts this call short
  // wherever it is, also while it waits for an earlier connect's turn.
  return slot_.connectCall(
      -1, [&](const Call& call) { return connectWithTurn(call, ip, port); },
      [this](const Call& call) {
        return connectFailed(call, "RTDE client connect info FAILED: ",
                             asio::error_code(asio::error::operation_aborted).message());
      });
}

int AsioTcp::connectFailed(const Call& call, const char* what, const std::string& why) {
  // What this client's own cut leaves is no failure: Debug, not Error.
  TCP_RECORD(kLogFile, log_, call.cutShort() ? 4 : 1) << what << why;
  return -1;
}

int AsioTcp::connectWithTurn(const Call& call, const std::string& ip, int port) {
  auto failed = [&](const char* what, const std::string& why) {
    return connectFailed(call, what, why);
  };
  std::unique_ptr<tcp::Slot<Conn>::Attempt> attempt;
  asio::ip::tcp::endpoint endpoint;
  {
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    if (hasConnected()) {
      TCP_RECORD(kLogFile, log_, 2) << "RTDE client already connected";
      return 1;  // the record goes out once the turn is given back
    }
    // An address that is no address raises before anything changes.
    endpoint = tcp::numericEndpoint(ip, port);
    // The socket is this thread's until published.
    std::shared_ptr<Conn> old;
    attempt =
        std::make_unique<tcp::Slot<Conn>::Attempt>(slot_, call, std::make_shared<Conn>(io_), old);
    slot_.end(old);
  }

  // The kernel still bounds the wait (two SYN retries).
  asio::error_code ec = attempt->connect(endpoint);
  if (ec) return failed("RTDE client connect info FAILED: ", ec.message());
  // Kept (closed by the next connect or the destruction) when the table
  // fails; closed at once when the connect is cut short.
  auto keep = [&] {
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    attempt->commit(false);
  };

  std::string text, rest;
  bool too_large = false;
  if (!readTable(*attempt, text, rest, ec, too_large)) {
    keep();
    return failed("RTDE client recv connect info FAILED: ",
                  too_large ? std::string("connection table too large") : ec.message());
  }
  json table;
  try {
    parsePeerJson(text.data(), text.size(), table);
  } catch (const PeerDepthError& e) {
    keep();
    return failed("RTDE client recv connect info FAILED: ", e.what());
  }
  (void)member(table, "protocol").get<std::string>();
  const int version = peerInteger<int>(member(table, "version"));
  auto input = nameMap(member(table, "input"));
  auto output = nameMap(member(table, "output"));

  Subscriptions dropped;  // of topics this controller refuses; released unlocked
  {
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    if (!attempt->cutShort()) {
      version_ = version;
      input_map_ = std::move(input);
      output_map_ = std::move(output);
      // A new stream: the reader starts over, with what followed the table,
      // and the keep-alive counts its silence afresh (an earlier
      // connection's must not make it ping before the first read).
      requestParserReset(std::move(rest));
      silence_ = 0;
      // Cuts come under this lock: the attempt cannot be cut before this.
      if (attempt->commit(true)) {
        keepTopics(dropped);
        return 0;
      }
    }
  }
  attempt.reset();
  return failed("RTDE client recv connect info FAILED: ",
                asio::error_code(asio::error::operation_aborted).message());
}

bool AsioTcp::hasConnected() {
  Use use(slot_);
  // A peek, without switching the socket's mode; a lost connection is
  // dropped and closed.
  return reader_.probe();
}

bool AsioTcp::hasConnected1(std::function<void(bool)> callback) {
  Use use(slot_);
  {
    std::lock_guard<tcp::Mutex> lock(callback_mutex_);
    connection_callback_.swap(callback);
  }
  return hasConnected();  // the previous callback is released here, unlocked
}

int AsioTcp::login() {
  Use use(slot_);
  if (!reader_.login(kLoginLimit, {"RTDE client login FAILED: ", "RTDE client login succeed.",
                                   "RTDE client login TIMEOUT: "}))
    return -1;
  const int left = requestKeptTopics();
  if (left == 0) return 0;
  // Half a set-up is no login: logged out again, so a retry (or the next
  // connect after a loss) asks for the rest.
  worker_.clearLogined();
  requestPause();
  if (left < 0) {
    // disconnect() or the destruction ended it: the user's own call.
    TCP_RECORD(kLogFile, log_, 4) << "RTDE client login FAILED: "
                                  << asio::error_code(asio::error::operation_aborted).message();
  } else {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client login FAILED: " << left
                                  << " kept topics not asked for";
  }
  return -1;
}

int AsioTcp::logout() {
  Use use(slot_);
  worker_.clearLogined();
  requestPause();
  return 0;
}

// Pauses now, not at the next tick.
void AsioTcp::requestPause() { worker_.requestPause(); }

int AsioTcp::disconnect() {
  Use use(slot_);
  // A connect in progress fails at its commit, which looks at the cut under
  // the slot's lock; what it set before is forgotten below.
  slot_.cut();
  return closeConnection();
}

int AsioTcp::closeConnection() {
  bool ended = false;
  asio::error_code ec;
  // Before the transport lock, which a setTopic or a login's request holds
  // while it waits for the socket: shut down, that wait ends at once.
  const std::shared_ptr<Conn> dropped = reader_.end(ended, ec);
  // Released after the locks: a dropped callable may take another lock (a
  // Python callable takes the interpreter lock).
  Subscriptions dropped_subscriptions;
  {
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    // In every state: what a lost connection left goes too (also after a
    // connect that failed since), without a record: nothing is closed.
    forgetConnection(dropped_subscriptions, ended ? Ending::own : Ending::lost);
  }
  if (!ended) return 0;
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
    std::lock_guard<tcp::Mutex> rl(registry_mutex_);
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
  // Every call cut short leaves at once (after the user's builder or log
  // handler it runs); the transport must outlive it.
  slot_.stop();
  // Destroyed from a subscriber or handler: the thread holds the transport
  // and ends by itself once this handler returns (join waits for nothing).
  tcp::ChannelWorker::join(this);
  // What that thread still writes on its way out reaches no handler: the
  // program may free what its handler uses once the destructor returned.
  log_.close();
}

void AsioTcp::stopThread() {
  // The connection shut down first, so a write waiting for it ends and the
  // polling thread finds it gone; every call, now or later, is cut short
  // (a connect about to publish fails at its commit, a login waiting for
  // the thread is woken below).
  slot_.shutAll();
  io_.stop();  // the thread leaves its loop even while the transport lock is held
  worker_.stop();
}

std::map<std::string, int> AsioTcp::getInputMaps() {
  Use use(slot_);
  std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
  return input_map_;
}

std::map<std::string, int> AsioTcp::getOutputMaps() {
  Use use(slot_);
  std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
  return output_map_;
}

std::unordered_map<int, common_interface::RtdeRecipe> AsioTcp::getRegisteredInputRecipe() {
  Use use(slot_);
  std::lock_guard<tcp::Mutex> lock(registry_mutex_);
  return recipesOf(input_topics_);
}

std::unordered_map<int, common_interface::RtdeRecipe> AsioTcp::getRegisteredOutputRecipe() {
  Use use(slot_);
  std::lock_guard<tcp::Mutex> lock(registry_mutex_);
  return recipesOf(output_topics_);
}

std::shared_ptr<AsioTcp::Conn> AsioTcp::currentConn() { return slot_.current(); }

std::size_t AsioTcp::pendingWriteBytes() {
  std::lock_guard<RecursiveTimedMutex> lock(write_mutex_);
  const auto conn = currentConn();
  return conn ? conn->pending.size() : 0;
}

int AsioTcp::connectCalls() { return slot_.connectCalls(); }

bool AsioTcp::readInFlight(const std::shared_ptr<Conn>& conn) {
  std::lock_guard<tcp::Mutex> lock(slot_.mutex());
  return conn && conn->reading;
}

int AsioTcp::readCompletion(const std::shared_ptr<Conn>& conn, const asio::error_code& ec,
                            std::size_t n) {
  return reader_.completed(conn, ec, n);
}

void AsioTcp::requestParserReset(std::string leftover) {
  std::lock_guard<tcp::Mutex> lock(feed_mutex_);
  reset_parser_ = true;
  leftover_ = std::move(leftover);
}

}  // namespace rtde
}  // namespace vorn_sdk
}  // namespace kesh
