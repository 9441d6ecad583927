#pragma once

/// \file
/// The remote API's client, RpcClient.

#include <string>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "common_interface/vorn_api.h"

namespace kesh {
/// The three clients of the controller's channels: RpcClient (the remote
/// API), RtdeClient (the real-time data channel) and ScriptClient (the script
/// channel), with the real-time packet reader and writer and the script writer.
namespace vorn_sdk {

/// The program's entry to the controller's remote API: owns the JSON-RPC
/// connection, checks the server's interface version on connect, discovers
/// the robots on login and hands out the interface objects (VornApi).
///
/// Records name this header ("rpc.h") as their file.
///
/// Thread-safe; starts no thread. Interface objects share the JSON-RPC client,
/// so they stay valid after the client is gone; their calls then fail with
/// VornException(-1, "<method>-RPC client has not connected").
class ZUDIRO_API RpcClient : public common_interface::VornApi {
 public:
  using Impl = RpcClientImpl;  ///< The library's own implementation.

  /// A client that is not connected, with its six controller-wide interface objects; sends nothing.
  RpcClient();
  // Logs out and disconnects (both always recorded by the connector). The
  // client's calls in progress on other threads that use the connection
  // (connect, login, logout, disconnect, hasConnected, getRobotNames,
  // getRobotInterface; not the other getters, hasLogined, setRequestTimeout
  // or setLogHandler) are cut short, the connection shut down under them (a
  // connect answers -8, a login's discovery throws), and have left before
  // anything is freed; it never waits for the controller, only for a log
  // handler such a call runs on its way out. Must not run inside one of
  // this client's calls (its log handler).
  ~RpcClient() override;
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  /// Connects to the JSON-RPC server at ip (numeric IPv4) and port; checks its interface version.
  /// Returns 0; -8 when the connection fails or disconnect() or the destruction (from another
  /// thread) cuts the connect short, also during its version check (the connection is then
  /// closed); -15 when no version could be read in three tries (the connection stays open, and
  /// the next connect to the same address retries on it) or the version is below 0.22 (the
  /// connection is closed). Returns 0 at once on a live connection to the same address whose
  /// version was accepted; a connection to another address is closed first. An empty ip with
  /// port 0 stands for "/run/kesh/rpc.socket". Raises RuntimeError (C++: std::system_error) for an
  /// address that is not numeric, before anything changes (a live connection stays).
  int connect(const std::string& ip, int port);
  /// Closes the connection; the robot names and interfaces stay until logout.
  /// Returns 0, or -1 when the socket cannot be closed or a request kept the connection 100 ms.
  int disconnect();
  /// Logs in and discovers the robots (getRobotNames, getRobotInterface).
  /// Nothing is sent for the login itself: the password is neither sent nor kept. Returns 0.
  /// Raises VornException ("getRobotNames-...") when the discovery fails; names and robots are
  /// then unchanged.
  int login(const std::string& user, const std::string& passwd);
  /// Forgets the robots, then logs out. Returns 0.
  /// Interface objects already handed out stay alive; their calls fail until the next login.
  int logout();
  /// Whether the connection is alive; a probe that finds it dead closes it.
  bool hasConnected();
  /// Whether the client is logged in.
  bool hasLogined();
  /// Sets how long each remote call waits for its answer, in milliseconds; 10 ms at start.
  /// 0 and negative values are ignored. Returns 0. Over a network 10 ms is too short: set it
  /// right after creating the client (1000, say).
  int setRequestTimeout(int milliseconds);
  /// Routes this client's log records to handler(level, file, line, text).
  /// An empty handler (Python: None) keeps the previous one. It runs on the thread of the call
  /// that writes the record, outside the client's locks (the connection's, the robot list's of
  /// login's discovery) and a connect's turn, and never after the destructor returned: it may
  /// call this client, connect included (a connect from a connect's records runs; one from that
  /// one's records returns -8 at once, without a record).
  void setLogHandler(LogHandler handler);

 private:
  void updateRobotNames();
};

}  // namespace vorn_sdk
}  // namespace kesh
