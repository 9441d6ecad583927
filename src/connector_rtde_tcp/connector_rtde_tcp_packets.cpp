// The real-time transport's packet path: reads and the frame reader, the
// packet handler with the subscribers, publish and the write queue.
#include <cxxabi.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include <asio/error.hpp>
#include <asio/post.hpp>

#include "common_interface/json/peer_json.h"
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "src/tcp/connection.h"
#include "src/tcp/socket_options.h"

namespace kesh {
namespace vorn_sdk {
namespace rtde {

using nlohmann::json;

namespace {

const json& firstOrNull(const json& array) {
  static const json null_value;
  return array.empty() ? null_value : array.front();
}

// Decodes one payload into `into` (reusing its nodes): exactly one CBOR item,
// else a JSON text. Throws PeerDepthError for nesting beyond the shared
// bound, json::parse_error when it is neither, json::out_of_range for a JSON
// number beyond double; `into` is then null. `saw_text` tells whether the
// value holds a string or an object key.
void decodePacket(const char* payload, std::size_t length, json& into, bool& saw_text) {
  if (decodePeerCbor(payload, length, into, &saw_text)) return;
  parsePeerJson(payload, length, into, &saw_text);
}

}  // namespace

void dumpBytes(std::ostream& out, const char* data, std::size_t length) {
  static const char kHex[] = "0123456789abcdef";
  out << "len: " << length << " data: ";
  for (std::size_t i = 0; i < length; ++i) {
    const auto b = static_cast<unsigned char>(data[i]);
    if (i) out << ' ';
    out << kHex[b >> 4] << kHex[b & 15];
  }
}

int AsioTcp::handlePackage(const char* payload, std::size_t length) {
  auto dump = [&] {
    std::ostringstream s;
    dumpBytes(s, payload, length);
    return s.str();
  };
  // The previous packet's tree is reused unless its subscriber kept it.
  if (!packet_ || packet_.use_count() != 1) packet_ = std::make_shared<InputParser::State>();
  packet_->position = 1;
  json& value = packet_->packet;
  bool saw_text = false;
  try {
    decodePacket(payload, length, value, saw_text);
  } catch (const std::exception& e) {
    // Not a packet: a syntax error, a number beyond double, or nesting
    // beyond the shared bound. The decoder kept no partial tree.
    TCP_RECORD(kLogFile, log_, 1) << "RTDE parse_error: " << e.what();
    TCP_RECORD(kLogFile, log_, 1) << dump();
    return -1;
  }
  try {
    // The compact text is needed only for records, but taking it is what
    // refuses a string or a key that is not UTF-8; without text it cannot
    // fail.
    std::string text;
    if (saw_text) text = value.dump();
    auto compact = [&]() -> const std::string& {
      if (text.empty()) text = value.dump();
      return text;
    };
    if (!value.is_array()) {
      TCP_RECORD(kLogFile, log_, 1) << "Json str is not array: \"" << compact() << "\"";
      return 0;
    }
    const int chanel = peerInteger<int>(firstOrNull(value));
    std::shared_ptr<const SubscriberCallback> callback;
    bool on_the_way = false;
    {
      std::lock_guard<tcp::Mutex> lock(registry_mutex_);
      auto it = subscriptions_.find(chanel);
      if (it != subscriptions_.end()) {
        callback = it->second;
      } else {
        on_the_way = withdrawn(chanel, Clock::now());
      }
    }
    if (!callback || !*callback) {
      // A packet of a topic this client gave up is no failure.
      TCP_RECORD(kLogFile, log_, on_the_way ? 4 : 1)
          << "Cannot find chanel " << chanel << ": \"" << compact() << "\"";
      return 0;
    }
    InputParser parser = PacketAccess::parserOn(packet_);
    tcp::Held::checkFree("a real-time subscriber");
    (*callback)(parser);
    {
      std::lock_guard<tcp::Mutex> lock(registry_mutex_);
      ++counts_[chanel];
    }
    return 0;
  } catch (const json::type_error& e) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE type_error: " << e.what();
    TCP_RECORD(kLogFile, log_, 1) << dump();
  } catch (const abi::__forced_unwind&) {
    throw;  // the thread is being cancelled: let it unwind
  } catch (const std::exception& e) {
    // Anything else a subscriber throws must not end the process.
    TCP_RECORD(kLogFile, log_, 1) << "RTDE callback failed: " << e.what();
    TCP_RECORD(kLogFile, log_, 1) << dump();
  } catch (...) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE callback failed: unknown exception";
    TCP_RECORD(kLogFile, log_, 1) << dump();
  }
  return -1;
}

bool AsioTcp::feed(const std::shared_ptr<Conn>& conn, const char* data, std::size_t n) {
  std::string leftover;
  bool reset;
  {
    std::lock_guard<tcp::Mutex> lock(feed_mutex_);
    reset = reset_parser_;
    reset_parser_ = false;
    leftover.swap(leftover_);
  }
  if (reset) {
    parser_.reset();
    parser_.trim();
  }
  std::string refused;
  try {
    if (!leftover.empty()) parser_.parse(leftover.data(), leftover.size());
    if (n) parser_.parse(data, n);
  } catch (const std::length_error& e) {
    // A frame longer than any real-time packet: refused before its bytes
    // are kept, and the stream cannot be trusted after it.
    refused = e.what();
  } catch (const std::exception& e) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE client recv package failed: " << e.what();
    parser_.reset();
  }
  if (!refused.empty()) {
    parser_.reset();
    // Lost like any connection the controller ends; the record after, so
    // whoever reads it finds the client logged out.
    if (reader_.lose(conn))
      TCP_RECORD(kLogFile, log_, 1) << "RTDE client recv package failed: " << refused;
  }
  // A disconnect (from a subscriber) asked for a reset while the reader was
  // busy: do it now that parse has returned.
  std::lock_guard<tcp::Mutex> lock(feed_mutex_);
  if (reset_parser_ && leftover_.empty()) {
    reset_parser_ = false;
    parser_.reset();
    parser_.trim();
  }
  return refused.empty();
}

tcp::LinkReader<AsioTcp::Conn>::Options AsioTcp::readOptions() {
  tcp::LinkReader<Conn>::Options o;
  o.file = kLogFile;
  o.buffer_bytes = 1024;
  o.retries = 3;
  o.burst = 32;
  o.failed = "RTDE client recv package failed: ";
  o.not_connected = "doRead FAILED: RTDE client has not connected";
  o.retries_used = "RTDE client recv retry fail\n";
  return o;
}

tcp::LinkReader<AsioTcp::Conn>::Channel AsioTcp::readChannel() {
  tcp::LinkReader<Conn>::Channel c;
  c.bytes = [this](const std::shared_ptr<Conn>& conn, const char* data, std::size_t n) {
    silence_ = 0;
    return feed(conn, data, n);
  };
  c.retrying = [this](const std::shared_ptr<Conn>&, const char* data, std::size_t n) {
    silence_ = 0;
    TCP_RECORD(kLogFile, log_, 1) << "Data: " << std::string(data, n);
  };
  return c;
}

int AsioTcp::subscribe(int chanel, SubscriberCallback callback) {
  Use use(slot_);
  std::shared_ptr<const SubscriberCallback> replaced;
  auto stored =
      callback ? std::make_shared<const SubscriberCallback>(std::move(callback)) : nullptr;
  {
    std::lock_guard<tcp::Mutex> lock(registry_mutex_);
    auto& slot = subscriptions_[chanel];
    replaced = std::move(slot);
    slot = std::move(stored);
    counts_[chanel] = 0;
    withdrawn_.erase(chanel);
  }
  return 0;  // the replaced callback is released here, unlocked
}

int AsioTcp::publish(int chanel, const PublisherCallback& callback) {
  return publishUntil(chanel, callback, sendDeadline());
}

AsioTcp::Clock::time_point AsioTcp::sendDeadline() const {
  return Clock::now() + std::chrono::milliseconds(send_wait_ms_.load());
}

int AsioTcp::publishUntil(int chanel, const PublisherCallback& callback, Clock::time_point deadline,
                          const std::shared_ptr<Conn>& began) {
  // Counted through the builder too: the destruction waits for it to return.
  Use use(slot_);
  if (!hasConnected()) {
    TCP_RECORD(kLogFile, log_, failureLevel(began)) << "publish: RTDE client has not connected";
    return -1;
  }
  if (!worker_.logined()) {
    TCP_RECORD(kLogFile, log_, failureLevel(began)) << "publish: RTDE client has not logined";
    return -1;
  }
  auto state = std::make_shared<OutputBuilder::State>();
  state->packet = json::array({chanel});
  OutputBuilder builder = PacketAccess::builderOn(state);
  if (!callback) return -1;
  // The user's builder runs outside the client's locks; the client's own
  // requests (setTopic, a login's) build theirs under the transport lock.
  if (!began) tcp::Held::checkFree("a publish's builder");
  callback(builder);
  const json& packet = state->packet;
  TCP_RECORD(kLogFile, log_, 3) << "publish " << packet.dump();
  const std::vector<std::uint8_t> cbor = json::to_cbor(packet);
  if (!worker_.logined()) {
    TCP_RECORD(kLogFile, log_, failureLevel(began))
        << "RTDE send failed because client has not logined yet";
    return -1;
  }
  std::vector<std::uint8_t> frame;
  try {
    buildRtdeFrame(cbor, frame);
  } catch (const std::length_error&) {
    TCP_RECORD(kLogFile, log_, 1) << "RTDE send failed: packet too large (" << cbor.size()
                                  << " bytes)";
    return -1;
  }
  return send(frame, deadline, began);
}

// Every write happens on the thread that asks for it, under the write lock:
// a publish never waits for another thread to run its write, so one called
// on the "rtde" thread (from a subscriber or a log handler) completes there
// like any other.
int AsioTcp::send(const std::vector<std::uint8_t>& frame, Clock::time_point deadline,
                  const std::shared_ptr<Conn>& began) {
  const std::size_t size = frame.size();
  const std::size_t before = queued_bytes_.fetch_add(size);
  if (before + size > kMaxQueuedWriteBytes) {
    queued_bytes_ -= size;
    TCP_RECORD(kLogFile, log_, 1) << "RTDE send queue full: " << before
                                  << " bytes waiting, at most " << kMaxQueuedWriteBytes;
    return -1;
  }
  struct Unqueue {
    std::atomic<std::size_t>& bytes;
    std::size_t size;
    ~Unqueue() { bytes -= size; }
  } unqueue{queued_bytes_, size};

  std::unique_lock<RecursiveTimedMutex> lock(write_mutex_, std::defer_lock);
  if (!lock.try_lock_for(std::max(deadline - Clock::now(), Clock::duration::zero()))) {
    TCP_RECORD(kLogFile, log_, failureLevel(began)) << "RTDE send TIMEOUT";
    return -1;
  }
  const std::shared_ptr<Conn> conn = currentConn();
  asio::error_code ec = conn ? flushPending(*conn, deadline) : asio::error::bad_descriptor;
  std::size_t written = 0;
  if (!ec && conn->pending.empty()) {
    ec = writeSome(*conn, frame.data(), size, deadline, written);
    if (ec == asio::error::would_block && written > 0) {
      // Half a frame is on the wire: the rest must follow before anything
      // else, so it stays and the "rtde" thread finishes it.
      conn->pending.assign(frame.begin() + static_cast<std::ptrdiff_t>(written), frame.end());
    }
  } else if (!ec) {
    ec = asio::error::would_block;  // an earlier frame's rest still waits
  }
  const bool pending = conn && !conn->pending.empty();
  lock.unlock();
  if (!ec) return 0;
  if (ec == asio::error::would_block) {
    // Not written in time. A frame not begun is withdrawn (nothing of it is
    // sent); a begun one goes on.
    if (pending) armFlush(conn);
    TCP_RECORD(kLogFile, log_, failureLevel(began)) << "RTDE send TIMEOUT";
    return -1;
  }
  writeFailed(conn, ec);
  return -1;
}

asio::error_code AsioTcp::writeSome(Conn& conn, const std::uint8_t* data, std::size_t size,
                                    Clock::time_point deadline, std::size_t& written) {
  written = 0;
  for (;;) {
    int fd;
    {
      std::lock_guard<tcp::Mutex> lock(slot_.mutex());
      // Checked under the lock that closing takes: a closed descriptor's
      // number may already belong to another socket.
      if (!conn.isOpen()) return asio::error::bad_descriptor;
      fd = conn.socket.native_handle();
      tcp::Gather rest(data + written, size - written);
      const asio::error_code ec = rest.sendAvailable(fd);
      written += rest.sent();
      if (ec != asio::error::would_block) return ec;
    }
    // Waits for room without the socket lock; the socket is looked at again
    // under it before the next byte goes.
    if (Clock::now() >= deadline) return asio::error::would_block;
    tcp::waitFor(fd, POLLOUT, std::min(deadline, Clock::now() + std::chrono::seconds(1)));
  }
}

asio::error_code AsioTcp::flushPending(Conn& conn, Clock::time_point deadline) {
  if (conn.pending.empty()) return {};
  std::size_t written = 0;
  const asio::error_code ec =
      writeSome(conn, conn.pending.data(), conn.pending.size(), deadline, written);
  conn.pending.erase(conn.pending.begin(),
                     conn.pending.begin() + static_cast<std::ptrdiff_t>(written));
  if (ec) return ec;
  std::vector<std::uint8_t>().swap(conn.pending);
  return {};
}

void AsioTcp::armFlush(const std::shared_ptr<Conn>& conn) {
  std::lock_guard<tcp::Mutex> lock(slot_.mutex());
  if (conn->flush_armed || !conn->isOpen()) return;
  conn->flush_armed = true;
  conn->socket.async_wait(asio::socket_base::wait_write,
                          [this, conn](const asio::error_code& ec) { onWritable(conn, ec); });
}

void AsioTcp::onWritable(const std::shared_ptr<Conn>& conn, const asio::error_code& ec) {
  {
    std::lock_guard<tcp::Mutex> lock(slot_.mutex());
    conn->flush_armed = false;
  }
  // A wait of an earlier connection, or one its close cancelled: inert.
  if (ec || !isCurrent(conn)) return;
  // A writer holding the lock writes the rest itself before its own frame
  // (and arms this again if it cannot); the "rtde" thread never waits here.
  std::unique_lock<RecursiveTimedMutex> lock(write_mutex_, std::try_to_lock);
  if (!lock.owns_lock()) return;
  const asio::error_code wec = flushPending(*conn, Clock::now());
  const bool pending = !conn->pending.empty();
  lock.unlock();
  if (wec && wec != asio::error::would_block) {
    writeFailed(conn, wec);
  } else if (pending) {
    armFlush(conn);
  }
}

bool AsioTcp::isCurrent(const std::shared_ptr<Conn>& conn) { return slot_.isCurrent(conn.get()); }

bool AsioTcp::endedByUs(const std::shared_ptr<Conn>& conn) {
  return !conn || slot_.stopped() || slot_.endedByUs(*conn);
}

void AsioTcp::writeFailed(const std::shared_ptr<Conn>& conn, const asio::error_code& ec) {
  // A write on a connection this client ended (disconnect, a new connect,
  // the destruction) or already lost: no failure of its own.
  const bool current = reader_.lose(conn);
  TCP_RECORD(kLogFile, log_, current ? 1 : 4) << "RTDE send failed: " << ec.message();
}

int AsioTcp::failureLevel(const std::shared_ptr<Conn>& began) const {
  return slot_.stopped() || (began && slot_.endedByUs(*began)) ? 4 : 1;
}

}  // namespace rtde
}  // namespace vorn_sdk
}  // namespace kesh
