#pragma once

// The transport behind RtdeClient: socket, event loop, the "rtde" thread, the
// connection table, the topic registry, the write queue and the packet path.
// Internal: tests and benchmarks reach it because they link the library's
// objects.
//
// Locks, always taken in this order, none held while a subscriber or a log
// handler runs on the "rtde" thread:
//   mutex_          transport lock (recursive): connect, disconnect, setTopic,
//                   publish's send and wait, the name maps, the thread's
//                   handshake with login;
//   registry_mutex_ topics, free chanel sets, subscriptions, receive counts;
//   socket_mutex_   the current connection pointer and every call on a
//                   socket object (never held across a wait);
//   write_mutex_, feed_mutex_, handler_mutex_: leaves.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <future>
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

namespace kesh {
namespace vorn_sdk {

struct InputParser::State {
  nlohmann::json packet;
  int position = 1;
};

struct OutputBuilder::State {
  nlohmann::json packet;
  std::size_t position = 1;
};

namespace rtde {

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
  // One TCP connection. `socket`, `reading` and the buffer are used only
  // under the transport's socket lock (the buffer: by the read in flight).
  struct Conn {
    explicit Conn(asio::io_context& io) : socket(io) {}
    asio::ip::tcp::socket socket;
    bool reading = false;
    std::array<char, 1024> buffer{};
  };

  AsioTcp();
  // Only after shutdown() and the thread's end.
  ~AsioTcp();
  AsioTcp(const AsioTcp&) = delete;
  AsioTcp& operator=(const AsioTcp&) = delete;

  // Starts the "rtde" thread, which holds `self` until it ends.
  static void start(const std::shared_ptr<AsioTcp>& self);
  // The client's destruction: disconnect, stop the loop, end the thread
  // (joined, or left to end by itself when called on it).
  void shutdown();
  // Ends the thread's loop and closes the connection without waiting for the
  // thread (the first half of shutdown(); also run at process exit).
  void stopThread();

  int connect(const std::string& ip, int port);
  int disconnect();
  bool hasConnected();
  bool hasConnected1(std::function<void(bool)> callback);
  int login();
  int logout();
  bool hasLogined() const { return logined_; }
  int getProtocolVersion() const { return version_; }
  std::map<std::string, int> getInputMaps();
  std::map<std::string, int> getOutputMaps();
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredInputRecipe();
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredOutputRecipe();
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
  // Runs the read completion of a read on `conn` as if it had completed.
  // Only while the thread is not polling.
  int readCompletion(const std::shared_ptr<Conn>& conn, const asio::error_code& ec, std::size_t n);
  bool readInFlight(const std::shared_ptr<Conn>& conn);

 private:
  struct Write {
    std::shared_ptr<const std::vector<std::uint8_t>> bytes;
    std::shared_ptr<std::promise<bool>> result;  // null for a keep-alive
  };
  using Subscriptions = std::unordered_map<int, std::shared_ptr<const SubscriberCallback>>;

  LogHandler handler();
  void run();
  void poll();
  void requestPause();
  void setPolling(bool polling);
  void dropQueuedWrites();
  void requestParserReset(std::string leftover);
  void feed(const char* data, std::size_t n);
  void startRead(const std::shared_ptr<Conn>& conn);
  int onRead(const std::shared_ptr<Conn>& conn, const asio::error_code& ec, std::size_t n);
  std::future<bool> send(std::shared_ptr<const std::vector<std::uint8_t>> bytes);
  void kickWrites();
  void writeSome(const std::shared_ptr<Conn>& conn, Write write, std::size_t offset);
  void finishWrite(const Write& write, const asio::error_code& ec, bool report);
  void armKeepAlive();
  void armWatchdog();
  void timeout(const asio::error_code& ec);
  void watchdog(const asio::error_code& ec);
  bool checkRecipe(const std::vector<std::string>& names, const std::map<std::string, int>& map);

  std::recursive_mutex mutex_;
  std::condition_variable_any wake_;
  asio::io_context io_;
  asio::steady_timer keepalive_timer_;
  asio::steady_timer watchdog_timer_;
  std::atomic<int> silence_{0};

  std::mutex socket_mutex_;
  std::shared_ptr<Conn> conn_;

  std::shared_ptr<std::thread> thread_;

  std::mutex handler_mutex_;
  LogHandler log_handler_;
  std::function<void(bool)> connection_callback_;  // under handler_mutex_; never called

  std::atomic<bool> running_{true};
  std::atomic<bool> connected_{false};
  std::atomic<bool> logined_{false};
  std::atomic<bool> acknowledged_{false};
  // Prompt logout: logout() counts a pause request; polling ends when the
  // count differs from the one noted at the last acknowledgement.
  std::atomic<unsigned> pause_requests_{0};
  unsigned pauses_seen_ = 0;  // "rtde" thread only

  std::atomic<int> version_{-1};
  std::map<std::string, int> input_map_;   // under mutex_
  std::map<std::string, int> output_map_;  // under mutex_

  std::mutex registry_mutex_;
  Subscriptions subscriptions_;
  std::unordered_map<int, int> counts_;
  std::unordered_map<int, common_interface::RtdeRecipe> input_topics_;
  std::unordered_map<int, common_interface::RtdeRecipe> output_topics_;
  // Ordered, so the chanel taken when the wished-for one is not free is the
  // lowest free one.
  std::set<int> free_input_;
  std::set<int> free_output_;

  std::atomic<int> retries_{0};

  std::mutex write_mutex_;
  std::deque<Write> writes_;
  bool writing_ = false;
  bool polling_ = false;

  // Bytes that came after the connection table, and a pending reset of the
  // frame reader, handed from connect/disconnect to the "rtde" thread.
  std::mutex feed_mutex_;
  std::string leftover_;
  bool reset_parser_ = false;
  std::shared_ptr<InputParser::State> packet_;  // "rtde" thread only: the last packet
  FrameParser parser_;                          // "rtde" thread only
};

}  // namespace rtde
}  // namespace vorn_sdk
}  // namespace kesh
