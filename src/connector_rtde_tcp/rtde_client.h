#pragma once

// Client of the controller's real-time data exchange (RTDE) server: one TCP
// connection, its connection table (the value names the controller takes and
// offers), periodic topics on control chanel 100, publish and subscribe of
// CBOR packets, keep-alive and a receive-rate watchdog.
//
// A thread named "rtde" starts with the client and runs the connection's
// event loop while the client is logged in: read completions, subscribers,
// the keep-alive, the watchdog and send completions run there, one at a time.
// Every public method may be called from any thread. Results: 0 success, -1
// failure unless stated otherwise.
//
// Bounds on what the controller sends (beside the shared ones: values nested
// at most 512 deep, a container never sized by a count the peer declares):
// a frame payload of at most 65535 bytes (the real-time packet size; a longer
// frame is refused with an Error record and the connection closed), a
// connection table of at most 16 MiB read within 10 s overall. Writes: at
// most 1 MiB of frames waits for the socket at once (a publish beyond it
// fails at once with "RTDE send queue full: ...").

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

class ZUDIRO_API RtdeClient {
 public:
  // Starts the "rtde" thread, which waits for login. Throws std::system_error
  // when the thread cannot be started.
  RtdeClient();
  // Disconnects, cuts a connect in progress short and ends the thread;
  // returns within a second whatever the peer does. Safe on the "rtde"
  // thread itself (the thread is then left to end on its own).
  ~RtdeClient();
  RtdeClient(const RtdeClient&) = delete;
  RtdeClient& operator=(const RtdeClient&) = delete;

  // Opens the connection to a numeric IPv4 address (port: low 16 bits) and
  // reads the connection table (at most 16 MiB, within 10 s for the whole
  // table). Returns 0, 1 when a live connection exists (nothing changes), -1
  // when the connection or the table read fails, the table nests deeper than
  // 512 levels, or disconnect() or the destruction cut it short (an Error
  // record each). Throws std::system_error for a non-numeric address or when
  // the socket cannot be opened or configured, and the JSON library's
  // parse_error/type_error for a malformed table. Writes no byte. A second
  // connect from another thread waits for the first; no other call does.
  int connect(const std::string& ip, int port);
  // Closes the connection and empties the table, topics and subscriptions;
  // after a lost connection (which a new connect would keep them for) it
  // empties them without a record. A connect in progress on another thread
  // ends at once with -1. Returns 0 (also when not connected) or -1 when
  // closing failed. Never waits for the controller.
  int disconnect();
  // Probes the connection without blocking and without consuming data; a
  // lost connection is dropped (flags cleared, socket closed) and false.
  bool hasConnected();
  bool hasConnected(std::function<void(bool)> callback);
  // Keeps the callback (nothing calls it) and answers as hasConnected().
  bool hasConnected1(std::function<void(bool)> callback);
  // Lets the thread poll. The arguments are not used; nothing is sent.
  // Returns 0 once the thread acknowledged (at most 1 s), else -1.
  int login(const std::string& user, const std::string& password);
  // Pauses polling promptly. Returns 0.
  int logout();
  bool hasLogined();
  // -1 before a connection table was read and after disconnect.
  int getProtocolVersion();
  std::map<std::string, int> getInputMaps();
  std::map<std::string, int> getOutputMaps();
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredInputRecipe();
  std::unordered_map<int, common_interface::RtdeRecipe> getRegisteredOutputRecipe();
  // Registers a topic and asks the controller for it on chanel 100. Returns
  // the topic's chanel (the wished-for one when free, else the lowest free),
  // -1 on failure (a send failure keeps the topic), -2 when no chanel of that
  // direction is free.
  int setTopic(bool to_server, const std::vector<std::string>& names, double frequency, int chanel);
  // Drops a topic (and, for an output topic, its subscription) and tells the
  // controller. Returns 0, or 1 when not connected or not logged in.
  int removeTopic(bool to_server, int chanel);
  // Calls `callback` on the "rtde" thread for every packet of `chanel`,
  // replacing an earlier subscription. An empty callback unsubscribes.
  // Returns 0. Exceptions from the callback are logged, never propagated.
  int subscribe(int chanel, std::function<void(InputParser&)> callback);
  // Lets `callback` fill one packet on the caller's thread, then writes it on
  // that thread, waiting at most 100 ms for its turn and for the socket.
  // Returns 0 once the whole frame is written, else -1 with an Error record:
  // "RTDE send TIMEOUT" (a frame not begun is not sent; a half-written one
  // is finished later, before any other frame), "RTDE send queue full: ..."
  // (at once, nothing queued), "RTDE send failed: ..." (the connection is
  // closed). An exception from the callback propagates and nothing is sent.
  // Works the same on the "rtde" thread (from a subscriber or a log
  // handler), also for setTopic and removeTopic; frames keep their order.
  int publish(int chanel, std::function<void(OutputBuilder&)> callback);
  // A non-empty handler replaces the log handler; an empty one is ignored.
  void setLogHandler(LogHandler handler);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorn_sdk
}  // namespace kesh
