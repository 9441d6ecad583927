// The real-time transport's packet path: reads and the frame reader, the
// packet handler with the subscribers, publish and the write queue.
#include <cxxabi.h>
#include <netinet/in.h>
#include <netinet/tcp.h>

#include <chrono>
#include <iomanip>
#include <sstream>
#include <stdexcept>

#include <asio/error.hpp>
#include <asio/post.hpp>

#include "src/connector_asio/socket_options.h"
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"

namespace kesh {
namespace vorn_sdk {
namespace rtde {

using nlohmann::json;

namespace {

constexpr auto kSendWait = std::chrono::milliseconds(100);

const json& firstOrNull(const json& array) {
  static const json null_value;
  return array.empty() ? null_value : array.front();
}

constexpr std::size_t kMaxDepth = 64;

// Builds a decoded packet into an existing tree, reusing its nodes: a packet
// of the same shape as the one before allocates nothing. Nesting is bounded,
// so a hostile payload cannot exhaust the stack of the recursive readers.
// A JSON text's syntax error is raised as the JSON library's parse_error.
class InPlaceBuilder {
 public:
  // `raise`: a syntax error is thrown (the JSON pass) rather than only
  // ending the parse (the CBOR pass, whose failure means "try JSON").
  InPlaceBuilder(json& root, bool raise) : root_(root), raise_(raise) {}

  bool null() { return set(nullptr); }
  bool boolean(bool v) { return set(v); }
  bool number_integer(json::number_integer_t v) { return set(v); }
  bool number_unsigned(json::number_unsigned_t v) { return set(v); }
  bool number_float(json::number_float_t v, const json::string_t&) { return set(v); }
  bool string(json::string_t& v) {
    json* s = slot();
    if (s->is_string()) {
      s->get_ref<json::string_t&>().assign(v);
    } else {
      *s = std::move(v);
    }
    return true;
  }
  bool binary(json::binary_t& v) {
    *slot() = v.has_subtype() ? json::binary(v, v.subtype()) : json::binary(v);
    return true;
  }
  bool start_object(std::size_t) {
    json* s = slot();
    *s = json::object();
    return push(s);
  }
  bool key(json::string_t& k) {
    key_slot_ = &(*frames_[depth_ - 1].node)[k];
    return true;
  }
  bool end_object() {
    --depth_;
    return true;
  }
  bool start_array(std::size_t n) {
    json* s = slot();
    if (!s->is_array()) *s = json::array();
    if (n != static_cast<std::size_t>(-1)) s->get_ref<json::array_t&>().resize(n);
    return push(s);
  }
  bool end_array() {
    Frame& f = frames_[--depth_];
    auto& a = f.node->get_ref<json::array_t&>();
    if (f.index < a.size()) a.resize(f.index);
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& e) {
    if (const auto* p = dynamic_cast<const json::parse_error*>(&e)) {
      if (raise_) throw *p;
    }
    return false;
  }
  bool tooDeep() const { return too_deep_; }

 private:
  struct Frame {
    json* node;
    std::size_t index;
  };
  template <typename V>
  bool set(V&& v) {
    *slot() = std::forward<V>(v);
    return true;
  }
  bool push(json* node) {
    if (depth_ == kMaxDepth) {
      too_deep_ = true;
      return false;
    }
    frames_[depth_++] = {node, 0};
    return true;
  }
  json* slot() {
    if (depth_ == 0) return &root_;
    Frame& f = frames_[depth_ - 1];
    if (f.node->is_object()) return key_slot_;
    auto& a = f.node->get_ref<json::array_t&>();
    if (f.index < a.size()) return &a[f.index++];
    a.emplace_back();
    ++f.index;
    return &a.back();
  }

  json& root_;
  bool raise_;
  Frame frames_[kMaxDepth];
  std::size_t depth_ = 0;
  json* key_slot_ = nullptr;
  bool too_deep_ = false;
};

// Decodes one payload into `into`: exactly one CBOR item, else a JSON text.
// Throws json::parse_error when it is neither.
void decodePacket(const char* payload, std::size_t length, json& into) {
  {
    InPlaceBuilder cbor(into, false);
    if (json::sax_parse(payload, payload + length, &cbor, json::input_format_t::cbor, true)) return;
    if (cbor.tooDeep())
      throw json::parse_error::create(101, 0, "nesting deeper than 64 levels", nullptr);
  }
  InPlaceBuilder text(into, true);
  if (!json::sax_parse(payload, payload + length, &text, json::input_format_t::json, true))
    throw json::parse_error::create(
        101, 0, text.tooDeep() ? "nesting deeper than 64 levels" : "syntax error", nullptr);
}

bool holdsString(const json& j) {
  if (j.is_string()) return true;
  if (j.is_array() || j.is_object()) {
    for (const auto& e : j) {
      if (holdsString(e)) return true;
    }
  }
  return false;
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
  try {
    // The previous packet's tree is reused unless its subscriber kept it.
    if (!packet_ || packet_.use_count() != 1) packet_ = std::make_shared<InputParser::State>();
    packet_->position = 1;
    json& value = packet_->packet;
    decodePacket(payload, length, value);
    // The compact text is needed only for records, but taking it is what
    // refuses a string that is not UTF-8; without strings it cannot fail.
    std::string text;
    if (holdsString(value)) text = value.dump();
    auto compact = [&]() -> const std::string& {
      if (text.empty()) text = value.dump();
      return text;
    };
    if (!value.is_array()) {
      ZUDIRO_LOG(handler(), 1) << "Json str is not array: \"" << compact() << "\"";
      return 0;
    }
    const int chanel = peerInteger<int>(firstOrNull(value));
    std::shared_ptr<const SubscriberCallback> callback;
    {
      std::lock_guard<std::mutex> lock(registry_mutex_);
      auto it = subscriptions_.find(chanel);
      if (it != subscriptions_.end()) callback = it->second;
    }
    if (!callback || !*callback) {
      ZUDIRO_LOG(handler(), 1) << "Cannot find chanel " << chanel << ": \"" << compact() << "\"";
      return 0;
    }
    InputParser parser = PacketAccess::parserOn(packet_);
    (*callback)(parser);
    {
      std::lock_guard<std::mutex> lock(registry_mutex_);
      ++counts_[chanel];
    }
    return 0;
  } catch (const json::parse_error& e) {
    ZUDIRO_LOG(handler(), 1) << "RTDE parse_error: " << e.what();
    ZUDIRO_LOG(handler(), 1) << dump();
  } catch (const json::type_error& e) {
    ZUDIRO_LOG(handler(), 1) << "RTDE type_error: " << e.what();
    ZUDIRO_LOG(handler(), 1) << dump();
  } catch (const abi::__forced_unwind&) {
    throw;  // the thread is being cancelled: let it unwind
  } catch (const std::exception& e) {
    // Anything else a subscriber throws must not end the process.
    ZUDIRO_LOG(handler(), 1) << "RTDE callback failed: " << e.what();
    ZUDIRO_LOG(handler(), 1) << dump();
  } catch (...) {
    ZUDIRO_LOG(handler(), 1) << "RTDE callback failed: unknown exception";
    ZUDIRO_LOG(handler(), 1) << dump();
  }
  return -1;
}

void AsioTcp::feed(const char* data, std::size_t n) {
  std::string leftover;
  bool reset;
  {
    std::lock_guard<std::mutex> lock(feed_mutex_);
    reset = reset_parser_;
    reset_parser_ = false;
    leftover.swap(leftover_);
  }
  if (reset) parser_.reset();
  try {
    if (!leftover.empty()) parser_.parse(leftover.data(), leftover.size());
    if (n) parser_.parse(data, n);
  } catch (const std::exception& e) {
    // The reader has found its step again; the rest of this read is lost.
    ZUDIRO_LOG(handler(), 1) << "RTDE client recv package failed: " << e.what();
    parser_.reset();
  }
  // A disconnect from a subscriber asked for a reset while the reader was
  // busy: do it now that parse has returned.
  std::lock_guard<std::mutex> lock(feed_mutex_);
  if (reset_parser_ && leftover_.empty()) {
    reset_parser_ = false;
    parser_.reset();
  }
}

void AsioTcp::startRead(const std::shared_ptr<Conn>& conn) {
  if (!conn) return;
  std::lock_guard<std::mutex> lock(socket_mutex_);
  if (conn->reading || !conn->socket.is_open()) return;
  conn->reading = true;
  asio::error_code ignored;
  setIntOption(conn->socket, IPPROTO_TCP, TCP_QUICKACK, 1, ignored);
  conn->buffer.fill(0);
  conn->socket.async_read_some(
      asio::buffer(conn->buffer),
      [this, conn](const asio::error_code& ec, std::size_t n) { onRead(conn, ec, n); });
}

int AsioTcp::readCompletion(const std::shared_ptr<Conn>& conn, const asio::error_code& ec,
                            std::size_t n) {
  return onRead(conn, ec, n);
}

int AsioTcp::onRead(const std::shared_ptr<Conn>& conn, const asio::error_code& ec, std::size_t n) {
  bool current;
  {
    std::lock_guard<std::mutex> lock(socket_mutex_);
    conn->reading = false;
    current = conn_ == conn && conn->socket.is_open();
  }
  if (!connected_) {
    ZUDIRO_LOG(handler(), 1) << "doRead FAILED: RTDE client has not connected";
    return -1;
  }
  silence_ = 0;
  if (ec && ec != asio::error::eof) {
    ZUDIRO_LOG(handler(), 1) << "RTDE client recv package failed: " << ec.message();
    // A read of a connection that was closed or replaced since: it must not
    // count against, nor start a read beside, the current connection's.
    if (!current) return ec == asio::error::operation_aborted ? 0 : -1;
    ZUDIRO_LOG(handler(), 1) << "Data: " << std::string(conn->buffer.data(), n);
    if (++retries_ <= 3) {
      startRead(conn);
      return -1;
    }
    ZUDIRO_LOG(handler(), 1) << "RTDE client recv retry fail\n";
    disconnect();
    return -1;
  }
  if (ec == asio::error::eof) {
    retries_ = 0;
    return 0;
  }
  if (!current) return 0;  // bytes of a connection already replaced
  feed(conn->buffer.data(), n);
  retries_ = 0;
  if (connected_) {
    startRead(conn);
  } else {
    ZUDIRO_LOG(handler(), 1) << "doRead FAILED: RTDE client has not connected";
  }
  return 0;
}

int AsioTcp::subscribe(int chanel, SubscriberCallback callback) {
  std::shared_ptr<const SubscriberCallback> replaced;
  auto stored =
      callback ? std::make_shared<const SubscriberCallback>(std::move(callback)) : nullptr;
  {
    std::lock_guard<std::mutex> lock(registry_mutex_);
    auto& slot = subscriptions_[chanel];
    replaced = std::move(slot);
    slot = std::move(stored);
    counts_[chanel] = 0;
  }
  return 0;  // the replaced callback is released here, unlocked
}

int AsioTcp::publish(int chanel, const PublisherCallback& callback) {
  if (!hasConnected()) {
    ZUDIRO_LOG(handler(), 1) << "publish: RTDE client has not connected";
    return -1;
  }
  if (!logined_) {
    ZUDIRO_LOG(handler(), 1) << "publish: RTDE client has not logined";
    return -1;
  }
  auto state = std::make_shared<OutputBuilder::State>();
  state->packet = json::array({chanel});
  OutputBuilder builder = PacketAccess::builderOn(state);
  if (!callback) return -1;
  callback(builder);
  const json& packet = state->packet;
  ZUDIRO_LOG(handler(), 3) << "publish " << packet.dump();
  const std::vector<std::uint8_t> cbor = json::to_cbor(packet);
  if (!logined_) {
    ZUDIRO_LOG(handler(), 1) << "RTDE send failed because client has not logined yet";
    return -1;
  }
  auto frame = std::make_shared<std::vector<std::uint8_t>>();
  try {
    buildRtdeFrame(cbor, *frame);
  } catch (const std::length_error&) {
    ZUDIRO_LOG(handler(), 1) << "RTDE send failed: packet too large (" << cbor.size() << " bytes)";
    return -1;
  }
  std::unique_lock<std::recursive_mutex> lock(mutex_);
  std::future<bool> result = send(std::move(frame));
  if (result.wait_for(kSendWait) != std::future_status::ready) {
    lock.unlock();
    ZUDIRO_LOG(handler(), 1) << "RTDE send TIMEOUT";
    return -1;
  }
  return result.get() ? 0 : -1;
}

std::future<bool> AsioTcp::send(std::shared_ptr<const std::vector<std::uint8_t>> bytes) {
  auto result = std::make_shared<std::promise<bool>>();
  std::future<bool> future = result->get_future();
  bool queued;
  {
    std::lock_guard<std::mutex> lock(write_mutex_);
    queued = polling_;
    if (queued) writes_.push_back({std::move(bytes), result});
  }
  if (!queued) {
    // Polling paused between the login check and now: never sent late.
    ZUDIRO_LOG(handler(), 1) << "RTDE send failed because client has not logined yet";
    result->set_value(false);
    return future;
  }
  // All writes start on the "rtde" thread, one at a time, so a keep-alive
  // and a packet never interleave their bytes.
  asio::post(io_, [this] { kickWrites(); });
  return future;
}

void AsioTcp::setPolling(bool polling) {
  {
    std::lock_guard<std::mutex> lock(write_mutex_);
    polling_ = polling;
  }
  if (!polling) dropQueuedWrites();
}

void AsioTcp::dropQueuedWrites() {
  std::deque<Write> dropped;
  {
    std::lock_guard<std::mutex> lock(write_mutex_);
    dropped.swap(writes_);
  }
  for (auto& w : dropped) {
    if (w.result) w.result->set_value(false);
  }
}

void AsioTcp::kickWrites() {
  Write write;
  {
    std::lock_guard<std::mutex> lock(write_mutex_);
    if (writing_ || writes_.empty()) return;
    write = std::move(writes_.front());
    writes_.pop_front();
    writing_ = true;
  }
  auto conn = currentConn();
  if (!conn) {
    // A keep-alive without a connection writes nothing and says nothing.
    finishWrite(write, asio::error::bad_descriptor, write.result != nullptr);
    return;
  }
  writeSome(conn, std::move(write), 0);
}

void AsioTcp::writeSome(const std::shared_ptr<Conn>& conn, Write write, std::size_t offset) {
  std::unique_lock<std::mutex> lock(socket_mutex_);
  if (!conn->socket.is_open()) {
    lock.unlock();
    finishWrite(write, asio::error::bad_descriptor, write.result != nullptr);
    return;
  }
  const auto& bytes = *write.bytes;
  auto buffer = asio::buffer(bytes.data() + offset, bytes.size() - offset);
  conn->socket.async_write_some(
      buffer, [this, conn, write, offset](const asio::error_code& ec, std::size_t n) {
        if (!ec && offset + n < write.bytes->size()) {
          writeSome(conn, write, offset + n);
          return;
        }
        finishWrite(write, ec, true);
      });
}

void AsioTcp::finishWrite(const Write& write, const asio::error_code& ec, bool report) {
  {
    std::lock_guard<std::mutex> lock(write_mutex_);
    writing_ = false;
  }
  if (ec && report) {
    ZUDIRO_LOG(handler(), 1) << "RTDE send failed: " << ec.message();
    disconnect();
  }
  if (write.result) write.result->set_value(!ec);
  kickWrites();
}

}  // namespace rtde
}  // namespace vorn_sdk
}  // namespace kesh
