#pragma once

#include <functional>
#include <memory>
#include <string>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "src/connector_script_tcp/script_writer.h"

namespace kesh {
namespace vorn_sdk {

// The user's object for the script channel: connect, log in, send scripts,
// and receive variable updates and script errors on the receive thread
// "vorn_script_tcp". Every operation forwards to its ConnectorScriptTcp and
// returns its result unchanged; results, errors and thread-safety are those of
// ConnectorScriptTcp. Not copyable.
//
// The destructor logs out, disconnects and waits for the receive thread; a
// client released by one of its own callbacks lets the thread end by itself.
class ZUDIRO_API ScriptClient {
 public:
  ScriptClient();
  ~ScriptClient();
  ScriptClient(const ScriptClient&) = delete;
  ScriptClient& operator=(const ScriptClient&) = delete;

  void setLogHandler(LogHandler handler);
  // 0, 1 when a live connection exists, -1; throws std::system_error for a
  // host name.
  int connect(const std::string& ip, int port);
  bool hasConnected();
  int login(const std::string& user, const std::string& passwd);
  bool hasLogined();
  int logout();
  int disconnect();
  int sendFile(const std::string& path);
  int sendString(const std::string& script);
  // Sends "def <name>() \n", what writer writes, "end\n". The writer runs on
  // the calling thread; an empty one throws std::bad_function_call.
  int send(const std::string& name, std::function<int(ScriptWriter&)> writer);
  // Callbacks run on the receive thread, in batch order. Each returns 0.
  int subscribeVariableUpdate(
      std::function<void(const std::string& name, const std::string& value)> callback);
  int subscribeScriptError(std::function<void(const std::string& data)> callback);
  int subscribeScriptError2(
      std::function<void(const std::string& data, const std::string& traceback)> callback);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorn_sdk
}  // namespace kesh
