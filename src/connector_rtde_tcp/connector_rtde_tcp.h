#pragma once

// The transport behind RtdeClient: socket, event loop, the "rtde" thread, the
// connection table, the topic registry, the writer and the packet path.
// Internal: tests and benchmarks reach it because they link the library's
// objects.
//
// Every public call that works on the connection, its table, its topics or
// its subscriptions counts as a use of the slot (tcp::SlotCore::Use): the
// destruction cuts it short and waits for it to leave. hasLogined,
// getProtocolVersion and setLogHandler, which read or replace one value and
// wait for nothing, do not count.
//
// Locks, always taken in this order; none is held while a subscriber or a
// log handler runs (tcp::Held: a record written under one waits for the
// outermost release):
//   the slot's connect turn: one connect at a time, held through its
//                   waits; nothing else takes it (disconnect and destruction
//                   cut a connect short through the slot instead);
//   mutex_          transport lock (recursive): the short steps of connect,
//                   disconnect, setTopic, the name maps; never held across
//                   a wait on the peer, except by setTopic around its
//                   publish (100 ms);
//   write_mutex_    one writer on the socket at a time, held across a write's
//                   wait for the socket (at most 100 ms), so frames never
//                   interleave; taken with a deadline;
//   registry_mutex_ topics, free chanel sets, subscriptions, receive counts;
//   slot_'s lock    the current connection and every call on a socket
//                   object (never held across a wait);
//   feed_mutex_, callback_mutex_, the log slot's and the login gate's
//   (tcp::ChannelWorker): leaves.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <ostream>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>
#include <nlohmann/json.hpp>

#include "common_interface/json_integer.h"
#include "common_interface/logging.h"
#include "common_interface/type_def.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/frame/frame_codec.h"
#include "src/tcp/channel_worker.h"
#include "src/tcp/link_reader.h"
#include "src/tcp/log_slot.h"
#include "src/tcp/recursive_timed_mutex.h"
#include "src/tcp/slot.h"

namespace kesh {
namespace vorn_sdk {

// NOLINTNEXTLINE(bugprone-exception-escape): a null json's constructor throws on no path it takes
struct InputParser::State {
  nlohmann::json packet;
  int position = 1;
};

// NOLINTNEXTLINE(bugprone-exception-escape): a null json's constructor throws on no path it takes
struct OutputBuilder::State {
  nlohmann::json packet;
  std::size_t position = 1;
};

namespace rtde {

// The bounds of this channel, beside the shared ones of peer_bounds.h:
// The largest frame payload the reader accepts: a real-time packet's type-0
// length field holds no more. A longer frame (of any type) is refused as soon
// as its header arrives, with an Error record, and the connection is closed.
constexpr std::size_t kMaxRtdePacketBytes = 65535;
// The largest connection table.
constexpr std::size_t kMaxTableBytes = std::size_t(16) << 20;
// One deadline for the whole connection table, however its bytes trickle in.
constexpr std::chrono::milliseconds kTableDeadline{10000};
// The most frame bytes that may wait for the socket at once (frames of
// publishes waiting for their turn to write). A publish beyond it fails at
// once with its own Error record. Besides these, at most the rest of one
// frame that a timed-out write left half written waits on a connection.
constexpr std::size_t kMaxQueuedWriteBytes = std::size_t(1) << 20;
// The longest a publish waits for the socket (and for its turn to write).
constexpr std::chrono::milliseconds kSendWait{100};
// How long packets of a chanel this client gave up (removeTopic, disconnect)
// count as already on the way: recorded at Debug, not as an Error. A
// controller still streaming the chanel after that gets the Error again.
constexpr std::chrono::milliseconds kWithdrawnGrace{2000};
// Every record of the transport names the channel's header.
constexpr const char kLogFile[] = "connector_rtde_tcp.h";

using SubscriberCallback = std::function<void(InputParser&)>;
using PublisherCallback = std::function<void(OutputBuilder&)>;

// The only makers of parsers and builders.
struct PacketAccess {
  // A parser over `packet` (an array), placed at element 1.
  static InputParser parserOver(nlohmann::json packet) {
    auto state = std::make_shared<InputParser::State>();
    state->packet = std::move(packet);
    return InputParser(std::move(state));
  }
  static InputParser parserOn(std::shared_ptr<InputParser::State> state) {
    return InputParser(std::move(state));
  }
  static OutputBuilder builderOn(std::shared_ptr<OutputBuilder::State> state) {
    return OutputBuilder(std::move(state));
  }
};

// An integer of T's width from a peer's JSON number (a float truncated
// toward zero, then the low bits kept); a float outside the 64-bit range or
// NaN raises the JSON library's type error 302, like any other wrong value.
template <typename T>
T peerInteger(const nlohmann::json& j) {
  try {
    return common_interface::decodeInteger<T>(j);
  } catch (const std::out_of_range& e) {
    throw nlohmann::json::type_error::create(302, e.what(), nullptr);
  }
}

// Writes "len: <n> data: " and the bytes as two lowercase hex digits each,
// separated by single blanks.
void dumpBytes(std::ostream& out, const char* data, std::size_t length);

// The keep-alive decision of one tick: notes the silence count, adds 1 to
// it, and answers whether the noted count was above 1.
bool keepAliveDue(int& silence);

// The watchdog's warning for a chanel that received `count` packets in five
// seconds, `topic` being its output topic (null when there is none); empty
// when there is nothing to warn about.
std::string watchdogWarning(int chanel, int count, const common_interface::RtdeRecipe* topic);

class AsioTcp {
 public:
  // One TCP connection. `socket`, its read and `flush_armed` are used only
  // under the slot's lock (the read's buffer: by the read in flight);
  // `pending` under the write lock.
  struct Conn : tcp::SocketLink {
    explicit Conn(asio::io_context& io) : SocketLink(io) {}
    // The rest of a frame whose write timed out half done: it goes out
    // before any other byte, or the peer would read the next frame as its
    // end. At most one frame.
    std::vector<std::uint8_t> pending;
    bool flush_armed = false;  // a wait for the socket to take `pending`
  };

  // Throws std::system_error when its wake-up descriptor cannot be made.
  AsioTcp();
  // Only after shutdown() and the thread's end.
  ~AsioTcp();
  AsioTcp(const AsioTcp&) = delete;
  AsioTcp& operator=(const AsioTcp&) = delete;

  // Starts the "rtde" thread, which holds `self` until it ends.
  static void start(const std::shared_ptr<AsioTcp>& self);
  // The client's destruction: disconnect, cut a connect in progress short,
  // stop the loop, end the thread (joined, or left to end by itself when
  // called on it).
  void shutdown();
  // Ends the thread's loop, cuts a connect in progress short and closes the
  // connection without waiting for either (the first half of shutdown();
  // also run at process exit). Takes only the slot's lock, so it waits for
  // no call in progress.
  void stopThread();

  // Blocks at most until the kernel gives up the TCP connect (two SYN
  // retries) plus kTableDeadline, or until disconnect() or the destruction
  // cuts it short (then -1 with "Operation aborted."). Holds only
  // the slot's connect turn while it waits, so a second connect waits for
  // the first; one from a log handler inside a connect returns -1 at once.
  // Topics a lost connection left whose names the new table lacks are
  // dropped (one Error record each); the rest are asked for again at the
  // next login.
  int connect(const std::string& ip, int port);
  // Also cuts a connect in progress short. Never waits for the peer.
  int disconnect();
  bool hasConnected();
  bool hasConnected1(std::function<void(bool)> callback);
  // Also asks again for the topics a lost connection left (connect).
  int login();
  int logout();
  bool hasLogined() const { return worker_.logined(); }
  int getProtocolVersion() const { return version_; }
  std::map<std::string, int> getInputMaps();
  std::map<std::string, int> getOutputMaps();
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredInputRecipe();
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredOutputRecipe();
  // A topic a lost connection left is found by its direction and names
  // (kept: its chanel and subscription); any other takes a free chanel.
  int setTopic(bool to_server, const std::vector<std::string>& names, double frequency, int chanel);
  int removeTopic(bool to_server, int chanel);
  int subscribe(int chanel, SubscriberCallback callback);
  int publish(int chanel, const PublisherCallback& callback);
  void setLogHandler(LogHandler handler);

  // The frame reader's consumer: decodes one payload and hands it to its
  // subscriber. Returns 0 for a packet, -1 when it could not be decoded or
  // its subscriber failed. Runs on the "rtde" thread (or a benchmark's).
  int handlePackage(const char* payload, std::size_t length);

  // Test seams. The current connection (null when none).
  std::shared_ptr<Conn> currentConn();
  // Replaces kSendWait for the next publishes.
  void setSendWait(std::chrono::milliseconds wait) { send_wait_ms_ = wait.count(); }
  // Replaces kTableDeadline for the next connects.
  void setTableDeadline(std::chrono::milliseconds deadline) {
    table_deadline_ms_ = deadline.count();
  }
  // Replaces kWithdrawnGrace.
  void setWithdrawnGrace(std::chrono::milliseconds grace) { withdrawn_grace_ms_ = grace.count(); }
  // Frame bytes of publishes waiting for the socket now (see kMaxQueuedWriteBytes).
  std::size_t queuedWriteBytes() const { return queued_bytes_; }
  // The rest of a half-written frame the current connection still owes.
  std::size_t pendingWriteBytes();
  // The connect calls in progress, waiting ones included (a disconnect now
  // cuts them short).
  int connectCalls();
  // The public calls in progress (connects included).
  int calls() { return slot_.calls(); }
  // Runs the read completion of a read on `conn` as if it had completed.
  // Only while the thread is not polling.
  int readCompletion(const std::shared_ptr<Conn>& conn, const asio::error_code& ec, std::size_t n);
  bool readInFlight(const std::shared_ptr<Conn>& conn);

 private:
  using Clock = std::chrono::steady_clock;
  using Subscriptions = std::unordered_map<int, std::shared_ptr<const SubscriberCallback>>;
  using Use = tcp::SlotCore::Use;
  using Call = tcp::SlotCore::Call;
  // A registered topic.
  struct Topic {
    common_interface::RtdeRecipe recipe;
    // Left by a lost connection and not set again by the program since: a
    // setTopic of the same direction and names finds it (its chanel and
    // subscription); no other topic ever takes its chanel.
    bool kept = false;
    // Asked for on the current connection (else at the next login).
    bool requested = false;
  };
  using Topics = std::unordered_map<int, Topic>;
  static std::unordered_map<int, common_interface::RtdeRecipe> recipesOf(const Topics& topics);

  int connectWithTurn(const Call& call, const std::string& ip, int port);
  int connectFailed(const Call& call, const char* what, const std::string& why);
  // Under mutex_, when a connect published a new connection: the topics
  // left from before are kept for the next login, those whose names the
  // new table lacks dropped (their subscriptions handed out in `dropped`).
  void keepTopics(Subscriptions& dropped);
  // Under registry_mutex_: forgets the topic of chanel (its chanel free
  // again when it is one of 0 to 99) and, for an output topic, its
  // subscription (returned, to be released unlocked) and count.
  std::shared_ptr<const SubscriberCallback> dropTopicLocked(bool to_server, int chanel);
  // After a login: asks for every topic not yet asked for on this
  // connection, all within one send time-out, and stops at the first
  // request that fails. Returns how many are left unasked (they are asked at
  // the next login), or -1 once disconnect() or the destruction ended the
  // connection.
  int requestKeptTopics();
  // Whether `conn` was ended by this client's own call (disconnect, the
  // destruction, a new connect), or is none.
  bool endedByUs(const std::shared_ptr<Conn>& conn);
  // Under registry_mutex_: the next topic a login asks for (inputs first,
  // then outputs, each by chanel); null when none is due.
  const common_interface::RtdeRecipe* nextDueLocked() const;
  // Under registry_mutex_: the kept topic of `names` (on `chanel` when that
  // one is, else the lowest); end() when none.
  static Topics::iterator findKeptLocked(Topics& topics, const std::vector<std::string>& names,
                                         int chanel);
  // Notes `recipe` as asked for on this connection, unless its topic was
  // removed or set anew meanwhile.
  void markRequested(const common_interface::RtdeRecipe& recipe);
  // publish, waiting for the socket until `deadline`. `began`: the
  // connection a request of this client's own (setTopic, a login's) is
  // for; once disconnect() or the destruction ended it, its failures are
  // the user's own doing (Debug).
  int publishUntil(int chanel, const PublisherCallback& callback, Clock::time_point deadline,
                   const std::shared_ptr<Conn>& began = nullptr);
  // A publish's deadline from now.
  Clock::time_point sendDeadline() const;
  // A failure's record level: Error, or Debug once the destruction began or
  // this client ended `began` (see publishUntil).
  int failureLevel(const std::shared_ptr<Conn>& began = nullptr) const;
  void run();
  void poll();
  void requestPause();
  using Ending = tcp::Ending;
  // The user's own end of the connection (disconnect, the destruction).
  int closeConnection();
  // Empties the table, the topics and the subscriptions (handed out in
  // `dropped`, to be released unlocked); what this client's own call ended
  // counts as withdrawn. Under mutex_.
  void forgetConnection(Subscriptions& dropped, Ending ending);
  // Under registry_mutex_: packets of `chanel` count as on the way for
  // kWithdrawnGrace from `now`; withdrawn(): whether they still do.
  void withdraw(int chanel, Clock::time_point now);
  bool withdrawn(int chanel, Clock::time_point now) const;
  bool readTable(tcp::Slot<Conn>::Attempt& attempt, std::string& text, std::string& rest,
                 asio::error_code& ec, bool& too_large);
  void requestParserReset(std::string leftover);
  // Hands `n` bytes of `conn` (and what came after the connection table) to
  // the frame reader. False when a frame longer than any packet ended the
  // connection.
  bool feed(const std::shared_ptr<Conn>& conn, const char* data, std::size_t n);
  tcp::LinkReader<Conn>::Options readOptions();
  tcp::LinkReader<Conn>::Channel readChannel();
  // Writes one frame on the current connection: see publish.
  int send(const std::vector<std::uint8_t>& frame, Clock::time_point deadline,
           const std::shared_ptr<Conn>& began);
  // Writes from `data` on `conn` until done, the socket would block past
  // `deadline`, or an error; `written` counts the bytes taken. Under the
  // write lock.
  asio::error_code writeSome(Conn& conn, const std::uint8_t* data, std::size_t size,
                             Clock::time_point deadline, std::size_t& written);
  // Writes what it can of `conn`'s pending rest. Under the write lock.
  asio::error_code flushPending(Conn& conn, Clock::time_point deadline);
  // Has the "rtde" thread finish `conn`'s pending rest once the socket takes it.
  void armFlush(const std::shared_ptr<Conn>& conn);
  void onWritable(const std::shared_ptr<Conn>& conn, const asio::error_code& ec);
  // A failed write: the connection lost when it is still the current one,
  // then the record (Debug for a write of an earlier connection).
  void writeFailed(const std::shared_ptr<Conn>& conn, const asio::error_code& ec);
  bool isCurrent(const std::shared_ptr<Conn>& conn);
  void armKeepAlive();
  void armWatchdog();
  void timeout(const asio::error_code& ec);
  void watchdog(const asio::error_code& ec);
  bool checkRecipe(const std::vector<std::string>& names, const std::map<std::string, int>& map);

  tcp::RecursiveMutex mutex_;
  asio::io_context io_;
  asio::steady_timer keepalive_timer_;
  asio::steady_timer watchdog_timer_;
  std::atomic<int> silence_{0};

  // The connection: a cancellable connect (the table read included), which
  // disconnect and the destruction cut short; shutdown waits for a connect
  // cut short to leave before the transport goes.
  tcp::Slot<Conn> slot_;

  // The "rtde" thread: the login gate, pause requests (a prompt logout) and
  // the polling rounds over io_.
  tcp::ChannelWorker worker_{io_};
  tcp::LogSlot log_;
  // Reads and losses of the connection.
  tcp::LinkReader<Conn> reader_{slot_, worker_, log_, readOptions(), readChannel()};

  tcp::Mutex callback_mutex_;
  std::function<void(bool)> connection_callback_;  // under callback_mutex_; never called

  std::atomic<int> version_{-1};
  std::map<std::string, int> input_map_;   // under mutex_
  std::map<std::string, int> output_map_;  // under mutex_

  tcp::Mutex registry_mutex_;
  Subscriptions subscriptions_;
  std::unordered_map<int, int> counts_;
  Topics input_topics_;
  Topics output_topics_;
  // Chanels given up by this client, with when: see kWithdrawnGrace.
  std::unordered_map<int, Clock::time_point> withdrawn_;
  std::atomic<long long> withdrawn_grace_ms_{kWithdrawnGrace.count()};
  // Ordered, so the chanel taken when the wished-for one is not free is the
  // lowest free one.
  std::set<int> free_input_;
  std::set<int> free_output_;

  // Never taken twice by one thread (nothing runs under it but the writes);
  // checker-visible, as std::timed_mutex's timed path is not.
  RecursiveTimedMutex write_mutex_;
  std::atomic<std::size_t> queued_bytes_{0};

  std::atomic<long long> table_deadline_ms_{kTableDeadline.count()};
  std::atomic<long long> send_wait_ms_{kSendWait.count()};

  // Bytes that came after the connection table, and a pending reset of the
  // frame reader, handed from connect/disconnect to the "rtde" thread.
  tcp::Mutex feed_mutex_;
  std::string leftover_;
  bool reset_parser_ = false;
  std::shared_ptr<InputParser::State> packet_;  // "rtde" thread only: the last packet
  FrameParser parser_;                          // "rtde" thread only
};

}  // namespace rtde
}  // namespace vorn_sdk
}  // namespace kesh
