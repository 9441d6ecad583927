#include "src/connector_script_tcp/connector_script_tcp.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cxxabi.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <sstream>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "common_interface/json/peer_json.h"
#include "src/connector_script_tcp/event_batch.h"
#include "src/connector_script_tcp/script_event.h"
#include "src/tcp/connection.h"
#include "src/tcp/socket_options.h"

namespace kesh {
namespace vorn_sdk {

namespace {

using Clock = std::chrono::steady_clock;

// Records name the connector's header, as every connector's records do.
constexpr const char* kScriptLogFile = "connector_script_tcp.h";

// This channel's connection: no keep-alive, a send buffer that takes a long
// script at once; a blocking connect, which disconnect and the destruction
// cut short.
// A send writes on the descriptor outside every lock: an ended link is shut
// down and closed by its last holder.
const tcp::SlotPolicy kScriptPolicy{
    tcp::ChannelOptions{/*keep_alive=*/false, /*no_delay=*/true, /*send_buffer_bytes=*/10485760},
    tcp::ConnectMode::blocking, tcp::LinkEnd::shut};
constexpr auto kSendTimeout = std::chrono::seconds(10);
constexpr auto kLoginTimeout = std::chrono::microseconds(1000000);
// A file for sendFile is read in blocks this large; between them, and every
// kFileWait while it has nothing to read, the read looks for a cut.
constexpr std::size_t kFileBlock = std::size_t(1) << 20;
constexpr auto kFileWait = std::chrono::milliseconds(5);
// The most of an event text that a failure record quotes.
constexpr std::size_t kQuotedEventBytes = 4096;
// Room kept behind an event text for the two bytes of its repaired opening,
// so the repair of a large text moves it in place instead of copying it.
constexpr std::size_t kRepairRoom = 2;

const char kNotLogined[] = "SCRIPT Tcp client send FAILED: not logined";
const char kSendNotLogined[] = "SCRIPT client send FAILED: not logined";
const char kNotConnected[] = "SCRIPT Tcp client send FAILED: not connected";

// Appends n bytes, growing the capacity at most to the batch bound (plus the
// repair room): a text near the bound never doubles past it.
void appendBounded(std::string& text, const char* data, std::size_t n) {
  const std::size_t need = text.size() + n + kRepairRoom;
  if (need > text.capacity()) {
    std::size_t grown = std::max(need, text.capacity() * 2);
    grown = std::min(grown, std::max(need, kMaxPeerMessageBytes + kRepairRoom));
    // (reserve() on the text itself would round up to twice its capacity.)
    std::string bigger;
    bigger.reserve(grown);
    bigger.append(text);
    text.swap(bigger);
  }
  text.append(data, n);
}

// Where the first and the last terminator end in the text tail + data[0, n),
// counted in data; npos when none ends there. A terminator may begin in the
// tail.
void findTerminators(const std::string& tail, const char* data, std::size_t n,
                     std::size_t& first_end, std::size_t& last_end) {
  first_end = last_end = std::string::npos;
  // The seam: up to three bytes of the tail and of data.
  const std::size_t from_tail = std::min<std::size_t>(tail.size(), kScriptTerminatorSize - 1);
  const std::size_t from_data = std::min<std::size_t>(n, kScriptTerminatorSize - 1);
  if (from_tail > 0 && from_data > 0) {
    char seam[2 * (kScriptTerminatorSize - 1)];
    std::memcpy(seam, tail.data() + tail.size() - from_tail, from_tail);
    std::memcpy(seam + from_tail, data, from_data);
    for (std::size_t i = 0; i < from_tail && i + kScriptTerminatorSize <= from_tail + from_data;
         ++i) {
      if (std::memcmp(seam + i, kScriptTerminator, kScriptTerminatorSize) == 0) {
        first_end = last_end = i + kScriptTerminatorSize - from_tail;
        break;
      }
    }
  }
  const char* const end = data + n;
  for (const char* at = data; at < end;) {
    const void* found =
        ::memmem(at, static_cast<std::size_t>(end - at), kScriptTerminator, kScriptTerminatorSize);
    if (found == nullptr) break;
    const auto stop =
        static_cast<std::size_t>(static_cast<const char*>(found) - data) + kScriptTerminatorSize;
    if (first_end == std::string::npos) first_end = stop;
    last_end = stop;
    at = data + stop;
  }
}

// The event text for a record: whole up to kQuotedEventBytes, else its
// beginning (cut on a character boundary) and its size.
std::string quotedEvent(const std::string& event) {
  if (event.size() <= kQuotedEventBytes) return event;
  std::size_t cut = kQuotedEventBytes;
  while (cut > 0 && (static_cast<unsigned char>(event[cut]) & 0xC0) == 0x80) --cut;
  return event.substr(0, cut) + "...(" + std::to_string(event.size()) + " bytes)";
}

enum class FileRead { done, cannot_open, too_large, failed, timed_out, cut };

// Reads the whole file at `path` into `text`: opened without blocking (a
// FIFO nobody writes yet holds nothing), read in large blocks as its bytes
// come, at most kMaxScriptFileBytes (a file that never ends, such as a
// device, meets the bound), until `deadline`; `cut()` ends it between
// blocks and waits. `error` is the system's error of a failed open or read.
template <typename Cut>
FileRead readFile(const std::string& path, std::string& text, Clock::time_point deadline, Cut&& cut,
                  int& error) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return FileRead::cannot_open;
  }
  struct CloseAtEnd {
    int fd;
    ~CloseAtEnd() { ::close(fd); }
  } close_at_end{fd};
  // One byte past the bound shows a file beyond it.
  std::size_t capacity = kMaxScriptFileBytes + 1;
  struct stat info {};
  if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
    if (static_cast<std::uint64_t>(info.st_size) > kMaxScriptFileBytes) return FileRead::too_large;
    capacity = std::min(capacity, static_cast<std::size_t>(info.st_size) + kFileBlock);
  }
  // Not initialised: the kernel writes every byte that counts, so a device
  // read up to the bound costs no copy (its pages come as they are written).
  std::unique_ptr<char[]> buffer(new char[capacity]);
  std::size_t got = 0;
  for (;;) {
    if (cut()) return FileRead::cut;
    const auto left = deadline - Clock::now();
    if (left <= Clock::duration::zero()) return FileRead::timed_out;
    pollfd p{fd, POLLIN, 0};
    const int ready = ::poll(&p, 1,
                             static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                  std::min<Clock::duration>(left, kFileWait))
                                                  .count()));
    if (ready < 0 && errno != EINTR) {
      error = errno;
      return FileRead::failed;
    }
    if (ready <= 0) continue;  // nothing yet: a FIFO whose writer has not written
    if (got == capacity) {
      // A regular file that grew while it was read.
      if (capacity > kMaxScriptFileBytes) return FileRead::too_large;
      const std::size_t grown = std::min(kMaxScriptFileBytes + 1, capacity * 2);
      std::unique_ptr<char[]> bigger(new char[grown]);
      std::memcpy(bigger.get(), buffer.get(), got);
      buffer = std::move(bigger);
      capacity = grown;
    }
    const ssize_t n = ::read(fd, buffer.get() + got, std::min(kFileBlock, capacity - got));
    if (n == 0) break;  // the end, or a FIFO's writer gone
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      error = errno;
      return FileRead::failed;
    }
    got += static_cast<std::size_t>(n);
    if (got > kMaxScriptFileBytes) return FileRead::too_large;
  }
  text.assign(buffer.get(), got);
  return FileRead::done;
}

template <typename T>
void replaceCallback(tcp::Mutex& mutex, std::shared_ptr<const T>& member, T callback) {
  std::shared_ptr<const T> next;
  if (callback) next = std::make_shared<const T>(std::move(callback));
  {
    std::lock_guard<tcp::Mutex> lock(mutex);
    member.swap(next);
  }
  // The replaced callable is released here, outside the lock.
}

}  // namespace

struct ConnectorScriptTcp::Destroyer {
  void operator()(ConnectorScriptTcp* connector) const { connector->release(); }
};

ConnectorScript::~ConnectorScript() = default;

ConnectorScriptTcp::ConnectorScriptTcp() : work_(asio::make_work_guard(io_)), slot_(kScriptPolicy) {
  tcp::ChannelWorker::start(
      this, "vorn_script_tcp", [this] { stopThread(); },
      [this] {
        run();
        // Released by a callback: nothing else destroys it (not even at exit).
        if (destroy_on_exit_) delete this;
      });
}

std::shared_ptr<ConnectorScriptTcp> ConnectorScriptTcp::create() {
  return std::shared_ptr<ConnectorScriptTcp>(new ConnectorScriptTcp, Destroyer{});
}

void ConnectorScriptTcp::release() {
  if (std::this_thread::get_id() == receive_thread_.load()) {
    // Released by a callback on the receive thread, which cannot join itself:
    // every call on another thread ends and leaves now, what this thread
    // writes on its way out reaches no handler, and it destroys the object
    // once it is out of the loop.
    stopThread();
    slot_.stop();
    log_.close();
    destroy_on_exit_ = true;
    return;
  }
  delete this;
}

void ConnectorScriptTcp::stopThread() {
  // Shut down, not closed: a blocking connect or send that holds the socket
  // fails at once and keeps a valid descriptor until it lets go. Sends
  // waiting for their turn and a login waiting for the thread give up.
  slot_.shutAll();
  worker_.stop();
  send_mutex_.wake();
}

ConnectorScriptTcp::~ConnectorScriptTcp() {
  work_.reset();
  stopThread();
  // Every call on another thread, cut short above, leaves at once (after
  // the user's writer or log handler it runs); this object must outlive it.
  slot_.stop();
  // On the receive thread itself (released by a callback) run() is on its
  // way out and touches nothing after this: the thread is detached.
  tcp::ChannelWorker::join(this);
  log_.close();
}

void ConnectorScriptTcp::setLogHandler(LogHandler handler) {
  Use use(slot_);
  log_.set(std::move(handler));
}

int ConnectorScriptTcp::subscribeVariableUpdate(VariableUpdateCallback callback) {
  Use use(slot_);
  replaceCallback(callback_mutex_, variable_callback_, std::move(callback));
  return 0;
}

int ConnectorScriptTcp::subscribeScriptError(ScriptErrorCallback callback) {
  Use use(slot_);
  replaceCallback(callback_mutex_, error_callback_, std::move(callback));
  return 0;
}

int ConnectorScriptTcp::subscribeScriptError2(ScriptErrorCallback2 callback) {
  Use use(slot_);
  replaceCallback(callback_mutex_, error_callback2_, std::move(callback));
  return 0;
}

int ConnectorScriptTcp::setEventCallback(EventCallback callback) {
  Use use(slot_);
  replaceCallback(callback_mutex_, event_callback_, std::move(callback));
  return 0;
}

void ConnectorScriptTcp::callEventCallback(int code) {
  std::shared_ptr<const EventCallback> callback;
  {
    std::lock_guard<tcp::Mutex> lock(callback_mutex_);
    callback = event_callback_;
  }
  if (!callback) return;
  tcp::Held::checkFree("the script connection-event callback");
  (*callback)(code);
}

void ConnectorScriptTcp::requestPause() { worker_.requestPause(); }

int ConnectorScriptTcp::connect(const std::string& ip, int port) {
  // Counted from here: a disconnect or the destruction cuts this call short
  // wherever it is, also while it waits for an earlier connect's turn.
  return slot_.connectCall(
      -1, [&](const Call& call) { return connectSerialised(call, ip, port); },
      [this](const Call& call) { return connectFailed(call, asio::error::operation_aborted); });
}

int ConnectorScriptTcp::connectFailed(const Call& call, const asio::error_code& ec) {
  // What this client's own cut leaves is no failure: Debug, not Error.
  TCP_RECORD(kScriptLogFile, log_, call.cutShort() ? 4 : 1)
      << "SCRIPT client connected FAILED: " << ec.message();
  return -1;
}

int ConnectorScriptTcp::connectSerialised(const Call& call, const std::string& ip, int port) {
  std::unique_ptr<tcp::Slot<Link>::Attempt> attempt;
  asio::ip::tcp::endpoint endpoint;
  {
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    if (probe()) {
      TCP_RECORD(kScriptLogFile, log_, 2) << "SCRIPT client already connected";
      return 1;
    }
    // An address that is no address raises before anything changes.
    endpoint = tcp::numericEndpoint(ip, port);
    LinkPtr old;
    attempt =
        std::make_unique<tcp::Slot<Link>::Attempt>(slot_, call, std::make_shared<Link>(io_), old);
    // A send still holding it keeps its descriptor: shut down instead.
    const asio::error_code close_error = old && old->isOpen() ? slot_.end(old) : asio::error_code();
    old.reset();
    if (close_error) {
      TCP_RECORD(kScriptLogFile, log_, 1)
          << "SCRIPT client connected FAILED: " << close_error.message();
      return -1;
    }
  }

  // Blocking, without the connector lock: disconnect and the destructor cut
  // it short; otherwise the kernel bounds it.
  asio::error_code ec = attempt->connect(endpoint);
  if (!ec) {
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    if (!attempt->commit(true)) ec = asio::error::operation_aborted;
  }
  attempt.reset();
  if (ec) return connectFailed(call, ec);
  return 0;
}

bool ConnectorScriptTcp::hasConnected() {
  Use use(slot_);
  const bool alive = probe();
  return alive;
}

bool ConnectorScriptTcp::probe(asio::error_code* why) {
  // A peek without waiting: the descriptor's mode stays as it is, so a
  // blocking send or the pending read elsewhere is not disturbed. A lost
  // link is cancelled and shut down, and closed by its last holder; the
  // connection-event callback hears of it.
  return reader_.probe(why);
}

int ConnectorScriptTcp::login(const std::string& /*user*/, const std::string& /*passwd*/) {
  Use use(slot_);
  return reader_.login(kLoginTimeout, {"Script client login FAILED: ", "Script Client login",
                                       "Script client login TIMEOUT: "})
             ? 0
             : -1;
}

bool ConnectorScriptTcp::hasLogined() { return worker_.logined(); }

int ConnectorScriptTcp::logout() {
  Use use(slot_);
  worker_.clearLogined();
  requestPause();
  TCP_RECORD(kScriptLogFile, log_, 3) << "Script Tcp Client logout";
  return 0;
}

int ConnectorScriptTcp::disconnect() {
  Use use(slot_);
  int result;
  {
    std::lock_guard<tcp::RecursiveMutex> lock(mutex_);
    result = disconnectLocked();
  }
  return result;
}

int ConnectorScriptTcp::disconnectLocked() {
  // Also ends a connect in progress, which then fails.
  slot_.cut();
  bool ended = false;
  asio::error_code ec;
  // A send blocked on it fails at once; closed now unless a send or the
  // read in flight still holds it (released here, outside the slot's lock).
  reader_.end(ended, ec);
  if (!ended) return 0;  // a link a failed write left (closed) is no connection to end
  if (ec) {
    TCP_RECORD(kScriptLogFile, log_, 3)
        << "SCRIPT Tcp client disconnected FAILED: " << ec.message();
    return -1;
  }
  TCP_RECORD(kScriptLogFile, log_, 3) << "SCRIPT Tcp client disconnected.";
  tcp::Held::after([this] { callEventCallback(1); });
  return 0;
}

int ConnectorScriptTcp::doRead() {
  Use use(slot_);
  // Not started: one is in flight already (its completion reads on), or
  // there is no connection to read.
  if (reader_.start(slot_.current()) || slot_.connected()) return 0;
  TCP_RECORD(kScriptLogFile, log_, 1)
      << "doRead FAILED: SCRIPT client has not connected, socket will be closed";
  return -1;
}

tcp::LinkReader<ConnectorScriptTcp::Link>::Options ConnectorScriptTcp::readOptions() {
  tcp::LinkReader<Link>::Options o;
  o.file = kScriptLogFile;
  o.buffer_bytes = 65536;
  o.failed = "Script Tcp client recv package failed: ";
  o.not_connected = "doRead FAILED: SCRIPT client has not connected, socket will be closed";
  return o;
}

tcp::LinkReader<ConnectorScriptTcp::Link>::Channel ConnectorScriptTcp::readChannel() {
  tcp::LinkReader<Link>::Channel c;
  c.bytes = [this](const LinkPtr& link, const char* data, std::size_t n) {
    return takeRead(link, data, n);
  };
  c.lost = [this] { callEventCallback(1); };
  return c;
}

bool ConnectorScriptTcp::takeRead(const LinkPtr& link, const char* data, std::size_t n) {
  // An unfinished batch never continues on another connection.
  if (link->token != tail_token_) {
    dropTail();
    tail_token_ = link->token;
  }
  std::size_t first_end;
  std::size_t last_end;
  findTerminators(accumulated_, data, n, first_end, last_end);
  // Bounded before a byte is stored: the batch that this read completes, or
  // the unfinished one that it extends.
  const std::size_t batch = accumulated_.size() + (first_end == std::string::npos ? n : first_end);
  if (batch > kMaxPeerMessageBytes) {
    dropTail();
    if (reader_.lose(link)) {
      TCP_RECORD(kScriptLogFile, log_, 1) << "Script Tcp client recv package failed: batch exceeds "
                                          << kMaxPeerMessageBytes << " bytes without terminator";
    }
    return false;
  }
  if (last_end == std::string::npos) {
    appendBounded(accumulated_, data, n);
    return true;
  }
  // Every complete batch goes now; only the unfinished rest waits.
  std::string complete;
  complete.swap(accumulated_);
  appendBounded(complete, data, last_end);
  accumulated_.assign(data + last_end, n - last_end);
  // Events of a connection this client ended (disconnect, a new connect)
  // are not delivered once that call has returned; a callback that
  // released the last owner ends the delivery.
  splitEventBatches(std::move(complete), [this, &link](std::string text) {
    if (worker_.running() && link->token == slot_.token()) parseEvent(std::move(text));
  });
  return true;
}

void ConnectorScriptTcp::dropTail() { std::string().swap(accumulated_); }

int ConnectorScriptTcp::parseEvent(std::string event) {
  repairEventOpening(event);
  bool quoted = false;  // event holds only its quote for a record
  try {
    // Depth-limited; trailing white space, the batch terminator included,
    // is accepted.
    nlohmann::json object;
    parsePeerJson(event.data(), event.size(), object);
    // Being destroyed: the texts are not made and nobody is called.
    if (!worker_.running()) return 0;
    // A large text is let go before the texts for the callbacks are made.
    if (event.size() > kQuotedEventBytes) {
      event = quotedEvent(event);
      quoted = true;
    }
    std::shared_ptr<const VariableUpdateCallback> on_variable;
    std::shared_ptr<const ScriptErrorCallback> on_error;
    std::shared_ptr<const ScriptErrorCallback2> on_error2;
    {
      std::lock_guard<tcp::Mutex> lock(callback_mutex_);
      on_variable = variable_callback_;
      on_error = error_callback_;
      on_error2 = error_callback2_;
    }
    tcp::Held::checkFree("a script event callback");
    const nlohmann::json& kind = memberOrNull(object, "event");
    if (on_variable && kind == "updateVariable") {
      std::string value = variableValueText(object);
      const std::string name = memberOrNull(object, "name").get<std::string>();
      object = nullptr;  // the callback may take long; the tree is not needed
      (*on_variable)(name, value);
    } else if (kind == "error" && (on_error2 || on_error)) {
      const std::string data = compactText(memberOrNull(object, "data"));
      if (on_error2) {
        const auto traceback = object.find("traceback");
        const std::string trace =
            traceback == object.end() ? std::string() : compactText(*traceback);
        object = nullptr;
        (*on_error2)(data, trace);
      } else {
        object = nullptr;
        (*on_error)(data);
      }
    }
    return 0;
  } catch (const std::exception& e) {
    TCP_RECORD(kScriptLogFile, log_, 2)
        << "Parse json string |" << (quoted ? event : quotedEvent(event))
        << "| FAILED:" << e.what();
  } catch (abi::__forced_unwind&) {
    throw;  // thread cancellation must go on
  } catch (...) {
    TCP_RECORD(kScriptLogFile, log_, 2)
        << "Parse json string |" << (quoted ? event : quotedEvent(event))
        << "| FAILED:unknown exception";
  }
  return -1;
}

int ConnectorScriptTcp::checkSendable(const char* not_logined) {
  if (!slot_.connected()) {
    TCP_RECORD(kScriptLogFile, log_, failureLevel()) << kNotConnected;
    return -1;
  }
  if (!worker_.logined()) {
    TCP_RECORD(kScriptLogFile, log_, failureLevel()) << not_logined;
    return -1;
  }
  return 0;
}

int ConnectorScriptTcp::failureLevel() const {
  // What the destruction cuts short is the user's own call: Debug.
  return slot_.stopped() ? 4 : 1;
}

int ConnectorScriptTcp::writeScript(const std::string& text, Clock::time_point deadline) {
  // One send at a time, so scripts never interleave on the wire; neither
  // holds the connector lock, so disconnect and the destructor never wait
  // for it, and the destruction wakes the wait for it.
  const auto stopped = [this] { return slot_.stopped(); };
  if (!send_mutex_.lockUnless(stopped, deadline)) {
    TCP_RECORD(kScriptLogFile, log_, failureLevel())
        << "SCRIPT Tcp client write FAILED: "
        << asio::error_code(stopped() ? asio::error::operation_aborted : asio::error::timed_out)
               .message();
    return -1;
  }
  std::lock_guard<RecursiveTimedMutex> send_lock(send_mutex_, std::adopt_lock);
  LinkPtr sock;
  int fd = -1;
  {
    std::lock_guard<tcp::Mutex> lock(slot_.mutex());
    if (slot_.connected()) sock = slot_.currentLocked();
    if (sock && sock->isOpen()) fd = sock->fd();
  }
  if (!sock) {
    TCP_RECORD(kScriptLogFile, log_, failureLevel()) << kNotConnected;
    return -1;
  }
  // The descriptor stays valid while we hold a copy of the socket and the
  // send lock: nobody else closes a socket that others still hold.
  tcp::Gather bytes(text.data(), text.size(), kScriptTerminator, kScriptTerminatorSize);
  const asio::error_code ec =
      fd < 0 ? asio::error_code(asio::error::bad_descriptor) : tcp::writeAll(fd, bytes, deadline);
  if (!ec) return 0;
  // A disconnect, a new connect or the destruction came meanwhile: that one
  // is not ours to end, and the failure is its.
  if (!reader_.lose(sock)) {
    TCP_RECORD(kScriptLogFile, log_, 4) << "SCRIPT Tcp client write FAILED: " << ec.message();
    return -1;
  }
  TCP_RECORD(kScriptLogFile, log_, 1) << "SCRIPT Tcp client write FAILED: " << ec.message();
  asio::error_code close_error;
  {
    // Closed now: this send, holding the send lock, is the only writer.
    std::lock_guard<tcp::Mutex> lock(slot_.mutex());
    close_error = sock->close();
  }
  if (close_error) throw std::system_error(close_error, "close");
  return -1;
}

int ConnectorScriptTcp::sendChecked(const std::string& text, Clock::time_point deadline) {
  const std::size_t at = text.find(kScriptTerminator);
  if (at != std::string::npos && at + kScriptTerminatorSize != text.size()) {
    TCP_RECORD(kScriptLogFile, log_, 1)
        << "Script send fail! The script contains '\\r\\n\\r\\n' at index [" << at << "]\n";
    return -1;
  }
  return writeScript(text, deadline);
}

int ConnectorScriptTcp::sendString(const std::string& script) {
  Use use(slot_);
  const auto deadline = Clock::now() + kSendTimeout;
  int result = checkSendable(kNotLogined);
  if (result == 0) result = sendChecked(script, deadline);
  return result;
}

int ConnectorScriptTcp::sendFile(const std::string& path) {
  Use use(slot_);
  if (checkSendable(kNotLogined) != 0) return -1;
  const auto deadline = Clock::now() + kSendTimeout;
  // disconnect() and the destruction end the read too: the link it was
  // for is then ended by us.
  const LinkPtr link = slot_.current();
  auto cut = [&] { return slot_.stopped() || !link || slot_.endedByUs(*link); };
  std::string text;
  int error = 0;
  const char* failed = "SCRIPT Tcp client send FAILED: ";
  switch (readFile(path, text, deadline, cut, error)) {
    case FileRead::done:
      return sendChecked(text, deadline);
    case FileRead::cannot_open:
      TCP_RECORD(kScriptLogFile, log_, 1) << failed << "cannot open file " << path;
      return -1;
    case FileRead::too_large:
      TCP_RECORD(kScriptLogFile, log_, 1)
          << failed << "file " << path << " exceeds " << kMaxScriptFileBytes << " bytes";
      return -1;
    case FileRead::failed:
      TCP_RECORD(kScriptLogFile, log_, 1) << failed << "cannot read file " << path << ": "
                                          << std::generic_category().message(error);
      return -1;
    case FileRead::timed_out:
      TCP_RECORD(kScriptLogFile, log_, 1)
          << failed << "cannot read file " << path << ": not read whole within "
          << std::chrono::duration_cast<std::chrono::seconds>(kSendTimeout).count() << " s";
      return -1;
    case FileRead::cut:
      break;
  }
  // The user's own disconnect() or destruction: no failure of the file's.
  TCP_RECORD(kScriptLogFile, log_, 4) << failed << "cannot read file " << path << ": "
                                      << asio::error_code(asio::error::operation_aborted).message();
  return -1;
}

int ConnectorScriptTcp::send(const std::string& name, WriterCallback writer) {
  // Counted through the writer too: the destruction waits for it to return.
  Use use(slot_);
  {
    const int result = checkSendable(kSendNotLogined);
    if (result != 0) return result;
  }
  if (!writer) throw std::bad_function_call();
  // The writer runs without any lock of ours: it may wait for something
  // that the receive thread holds while that thread waits for one.
  detail::ScriptWriter script;
  script.append("def " + name + "() ");
  tcp::Held::checkFree("a script writer");
  writer(script);
  script.end();
  const std::string text = script.text();

  const int result = writeScript(text, Clock::now() + kSendTimeout);
  return result;
}

void ConnectorScriptTcp::run() {
  receive_thread_ = std::this_thread::get_id();
  while (worker_.enter()) {
    if (!worker_.logined()) continue;
    ConnectorScriptTcp::doRead();
    TCP_RECORD(kScriptLogFile, log_, 3) << "Start vorn_script recv polling...";
    // A closed or dropped socket ends the polling.
    worker_.poll([this] { return !slot_.linkOpen(); }, nullptr);
    // The connection ended: its unfinished batch goes with it now.
    if (!slot_.connected()) dropTail();
    TCP_RECORD(kScriptLogFile, log_, 3) << "Pause vorn_script recv polling...";
  }
}

}  // namespace vorn_sdk
}  // namespace kesh
