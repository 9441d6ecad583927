#pragma once

/// \file
/// Messages and alarms of one robot: Trace.

#include <cstdint>
#include <string>
#include <vector>

#include "common_interface/export.h"
#include "common_interface/type_def.h"

namespace kesh {
namespace jsonrpc_client {
class ApiImpl;
}
namespace common_interface {

/// Messages between a client program and the controller for one robot: text
/// messages, pop-ups, alarms, and reading back the controller's messages.
/// Per-robot: one object per robot of a client; no message state is kept here.
///
/// Every method makes one remote call; an int result is the controller's
/// status code passed on unchanged. Nothing is checked (titles, messages,
/// codes, argument lists go out as given). A level travels as its name, a value
/// outside the table as "FATAL". Failures throw VornException with the bare
/// method name in front of the text: a JSON-RPC error keeps the server's code,
/// everything else (transport, a result of the wrong JSON type) has code -1.
/// Thread-safe: calls meet at the connection's request lock. A facade made
/// without implementation throws VornException(-1) from every method.
class ZUDIRO_API Trace {
 public:
  Trace() = default;
  virtual ~Trace();
  // Made once, in place, and shared: a copy would outlive the block it points to.
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  /// Sends the text message msg to the controller.
  int textmsg(const std::string& msg);
  /// Asks the controller to show a pop-up of level with title and msg; mode is the controller's.
  int popup(TraceLevel level, const std::string& title, const std::string& msg, int mode);
  /// Raises an alarm of level with the code code and its arguments args (a list of str).
  int alarm(TraceLevel level, int code, const std::vector<std::string>& args);
  /// Reads back the controller's messages: up to num messages after last_time, as it chooses.
  /// Returns a list of RobotMsg. Both numbers go out as unsigned integers. The result must be an
  /// array of message objects (RobotMsg's reader in type_def.h); one bad element fails the whole
  /// call with code -1 and nothing is returned.
  std::vector<RobotMsg> peek(std::uint64_t num, std::uint64_t last_time);

 protected:
  /// The implementation the methods call through; null: every method throws VornException(-1).
  jsonrpc_client::ApiImpl* d = nullptr;
};

}  // namespace common_interface
}  // namespace kesh
