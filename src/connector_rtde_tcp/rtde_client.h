#pragma once

/// \file
/// The real-time data channel's client, RtdeClient.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "common_interface/type_def.h"
#include "src/connector_rtde_tcp/rtde_packet.h"

namespace kesh {
namespace vorn_sdk {

/// Client of the controller's real-time data exchange (RTDE) server: one TCP
/// connection, its connection table (the value names the controller takes and
/// offers), periodic topics on control chanel 100, publish and subscribe of
/// CBOR packets, keep-alive and a receive-rate watchdog.
///
/// A thread named "rtde" starts with the client and runs the connection's
/// event loop while the client is logged in: read completions, subscribers,
/// the keep-alive, the watchdog and send completions run there, one at a time.
/// Every public method may be called from any thread. Results: 0 success, -1
/// failure unless stated otherwise.
///
/// After a lost connection (the controller restarted, the network failed),
/// connect and login again on the same client: the topics and subscriptions
/// the loss left are kept. connect drops those whose names the new table lacks;
/// login asks for the rest again, each on its chanel, and their subscribers
/// receive again, each packet once. A program that sets its topics again
/// instead gets each kept topic back by its direction and names, on its kept
/// chanel whatever chanel it wishes for, without a second request unless the
/// frequency changed; any other topic gets a free chanel, so repeated losses
/// never duplicate a topic nor use the chanels up. disconnect() forgets them
/// all, in every state.
///
/// Bounds on what the controller sends (beside the shared ones: values nested
/// at most 512 deep, a container never sized by a count the peer declares):
/// a frame payload of at most 65535 bytes (the real-time packet size; a longer
/// frame is refused with an Error record and the connection closed), a
/// connection table of at most 16 MiB read within 10 s overall. Writes: at
/// most 1 MiB of frames waits for the socket at once (a publish beyond it
/// fails at once with "RTDE send queue full: ...").
class ZUDIRO_API RtdeClient {
 public:
  /// A client that is not connected; starts its "rtde" thread, which waits for login.
  /// Throws std::system_error when the thread cannot be started.
  RtdeClient();
  // Disconnects, cuts every call in progress on other threads that uses the
  // connection short (a connect, a login, a publish: -1; not hasLogined,
  // getProtocolVersion, setLogHandler) and ends the thread; returns once
  // they have left, within a second whatever the peer does, plus the time the
  // user's own builder, subscriber or log handler still running takes. Safe
  // on the "rtde" thread itself (the thread is then left to end on its own);
  // must not run inside one of the client's calls on the same thread (a
  // publish's builder, a log handler of a call).
  ~RtdeClient();
  RtdeClient(const RtdeClient&) = delete;
  RtdeClient& operator=(const RtdeClient&) = delete;

  /// Connects to the real-time server at ip (numeric IPv4) and port and reads its connection table.
  /// The table (at most 16 MiB, read within 10 s) names the values: getInputMaps, getOutputMaps.
  /// Returns 0, 1 when a live connection exists (nothing changes), -1 when the connection or the
  /// table read fails, the table nests deeper than 512 levels, or disconnect() or the destruction
  /// cut it short (an Error record each). Raises RuntimeError (C++: std::system_error) for a
  /// non-numeric address (before anything changes) or when the socket cannot be opened or
  /// configured, and the JSON library's parse_error/type_error for a malformed table. Writes no
  /// byte. A second connect from another thread waits for the first; no other call does. A topic a
  /// lost connection left whose names the new table lacks is dropped with its subscription (an
  /// Error record "RTDE kept topic of chanel ... dropped: ..."); the others are kept for login,
  /// also over connects that fail.
  int connect(const std::string& ip, int port);
  /// Closes the connection and forgets the table, protocol version, topics and subscriptions.
  /// In every state: also after a lost connection or a connect that failed (then without a
  /// record). A connect, a setTopic or a login's request for kept topics in progress on another
  /// thread ends at once with -1. Returns 0 (also when not connected) or -1 when closing failed.
  /// Never waits for the controller.
  int disconnect();
  /// Whether the connection is alive: a probe that neither blocks nor consumes data.
  /// A lost connection is dropped (connected and logged in cleared, socket closed): false.
  bool hasConnected();
  /// The same as hasConnected1: keeps callback (nothing calls it) and answers as hasConnected().
  bool hasConnected(std::function<void(bool)> callback);
  /// Keeps callback (nothing calls it) and answers as hasConnected().
  bool hasConnected1(std::function<void(bool)> callback);
  /// Lets the "rtde" thread read the connection: subscribers, keep-alive and watchdog run.
  /// user and password are not used; nothing is sent but the requests for the topics a lost
  /// connection left (one each, all within one send time-out of 100 ms). Returns 0 once the
  /// thread acknowledged (at most 1 s) and every kept topic was asked for; -1 when not connected
  /// (an Error record "RTDE client login FAILED: ..." when the controller closed the connection
  /// before), and -1, logged out again, when a request for a kept topic fails or disconnect()
  /// ends it: the Error record "RTDE client login FAILED: <n> kept topics not asked for" (they
  /// stay kept: a later login asks for them). Already logged in (the thread polling), it blocks
  /// about 1 s, writes the Error record "RTDE client login TIMEOUT: <microseconds>us" and
  /// returns -1; the thread goes on polling and hasLogined() stays true.
  int login(const std::string& user, const std::string& password);
  /// Pauses the thread's reading promptly; the connection and topics stay. Returns 0.
  int logout();
  /// Whether the client is logged in (its thread reads the connection).
  bool hasLogined();
  /// The protocol version of the connection table; -1 before a table was read and after disconnect.
  int getProtocolVersion();
  /// The names a topic to the controller may carry (to_server true), with their ids.
  /// A copy of the connection table's "input" (Python: a dict, names in ascending order); empty
  /// before connect and after disconnect.
  std::map<std::string, int> getInputMaps();
  /// The names a topic from the controller may carry (to_server false), with their ids.
  /// A copy of the connection table's "output"; empty before connect and after disconnect.
  std::map<std::string, int> getOutputMaps();
  /// The topics to the controller, by chanel: a copy (changing it leaves the client unchanged).
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredInputRecipe();
  /// The topics from the controller, by chanel: a copy (changing it leaves the client unchanged).
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredOutputRecipe();
  /// Registers a topic of the value names at frequency (packets per second) and asks for it.
  /// to_server true: a topic to the controller (names from getInputMaps, filled by publish);
  /// false: from it (names from getOutputMaps, read by subscribe). The request goes on chanel 100
  /// and no answer is awaited. Returns the topic's chanel: the wished-for chanel when it is free,
  /// else the lowest free one (a chanel outside 0 to 99 is never free); for the names of a topic a
  /// lost connection left (not set again since), that topic's chanel, keeping its subscription,
  /// asked for again only when frequency differs or login did not ask for it; -1 on failure (a
  /// name not in the table, not connected or logged in, or a send failure, which keeps the topic);
  /// -2 when all 100 chanels of that direction are taken.
  int setTopic(bool to_server, const std::vector<std::string>& names, double frequency, int chanel);
  /// Drops the topic of chanel and tells the controller; a topic from it loses its subscription.
  /// Returns 0, also for a chanel that had no topic, or 1 when not connected or not logged in.
  int removeTopic(bool to_server, int chanel);
  /// Calls callback with an InputParser for every packet of chanel, on the "rtde" thread.
  /// Replaces an earlier subscription of chanel; an empty callback (Python: None) unsubscribes, and
  /// the packets then still arriving give an Error record each (removeTopic stops them). Returns 0.
  /// Exceptions from the callback are logged, never propagated. The parser is valid only during
  /// the call.
  int subscribe(int chanel, std::function<void(InputParser&)> callback);
  /// Sends one packet on chanel: callback fills it through an OutputBuilder, one value per name.
  /// Both run on the caller's thread, which waits at most 100 ms for its turn and for the socket.
  /// Returns 0 once the whole frame is written, else -1 with an Error record: "RTDE send TIMEOUT"
  /// (a frame not begun is not sent; a half-written one is finished later, before any other frame),
  /// "RTDE send queue full: ..." (at once, nothing queued), "RTDE send failed: ..." (the
  /// connection is closed). An exception from the callback propagates and nothing is sent. Works
  /// the same on the "rtde" thread (from a subscriber or a log handler: a closed loop), also for
  /// setTopic and removeTopic; frames keep their order. Each call writes an Info record
  /// "publish [...]".
  int publish(int chanel, std::function<void(OutputBuilder&)> callback);
  /// Routes this client's log records to handler(level, file, line, text).
  /// An empty handler (Python: None) keeps the previous one. It runs on the thread that writes
  /// the record (the caller's, or "rtde"), outside the client's locks and a connect's turn, and
  /// never after the destructor returned: it may call this client, connect included (a connect
  /// from a connect's records runs; one from that one's records returns -1 at once, without a
  /// record).
  void setLogHandler(LogHandler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorn_sdk
}  // namespace kesh
