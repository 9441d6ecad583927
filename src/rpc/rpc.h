#pragma once

#include <string>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "common_interface/vorn_api.h"

namespace kesh {
namespace vorn_sdk {

// The program's entry to the controller's remote API: owns the JSON-RPC
// connection, checks the server's interface version on connect, discovers
// the robots on login and hands out the interface objects (VornApi).
//
// Records name this header ("rpc.h") as their file.
//
// Thread-safe; starts no thread. Interface objects share the JSON-RPC client,
// so they stay valid after the client is gone; their calls then fail with
// VornException(-1, "<method>-RPC client has not connected").
class ZUDIRO_API RpcClient : public common_interface::VornApi {
 public:
  using Impl = RpcClientImpl;

  // Not connected; builds the six controller-wide objects. No request.
  RpcClient();
  // Logs out and disconnects (both always recorded by the connector).
  ~RpcClient() override;
  RpcClient(const RpcClient&) = delete;
  RpcClient& operator=(const RpcClient&) = delete;

  // Connects and checks the server's interface version (up to three tries;
  // accepts 0.22 and later). Returns 0; the connector's code (-8) when the
  // connection fails; -15 when no version could be read (the connection stays
  // open, and the next connect retries on it) or the version is refused (the
  // connection is closed). Returns 0 at once on a live connection whose
  // version was accepted. An empty ip with port 0 stands for
  // "/run/kesh/rpc.socket". Throws std::system_error for an address that is
  // not numeric.
  int connect(const std::string& ip, int port);
  int disconnect();
  // Marks the connection logged in (nothing is sent; the password is neither
  // sent nor kept) and discovers the robots. Returns the connector's result
  // (0). Throws VornException ("getRobotNames-...") when discovery fails;
  // names and robots are then unchanged.
  int login(const std::string& user, const std::string& passwd);
  // Forgets the robots, then logs out. Returns 0.
  int logout();
  bool hasConnected();
  bool hasLogined();
  // A value above 0 becomes the request timeout in ms (10 ms at start). Returns 0.
  int setRequestTimeout(int milliseconds);
  // An empty handler is ignored.
  void setLogHandler(LogHandler handler);

 private:
  int checkInterfaceVersion();
  void updateRobotNames();
};

}  // namespace vorn_sdk
}  // namespace kesh
