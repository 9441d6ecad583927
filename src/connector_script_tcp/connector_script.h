/*
 * Abstract interface for sending scripts to a controller and receiving its events through
 * callbacks. In ConnectorScriptTcp a send needs a connection and then a login, and the receive
 * thread starts reading once logined; each event it reads passes through parseEvent to the
 * registered callbacks.
 */
#pragma once

#include <functional>
#include <string>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "src/connector_script_tcp/script_writer.h"

namespace kesh {
namespace vorn_sdk {

// The transport of the script channel: script text terminated by
// "\r\n\r\n" out, batches of JSON event objects in. ConnectorScriptTcp is
// the implementation; the operations are described there.
class ZUDIRO_API ConnectorScript {
 public:
  using VariableUpdateCallback =
      std::function<void(const std::string& name, const std::string& value)>;
  using ScriptErrorCallback = std::function<void(const std::string& data)>;
  using ScriptErrorCallback2 =
      std::function<void(const std::string& data, const std::string& traceback)>;
  using EventCallback = std::function<void(int)>;
  using WriterCallback = std::function<int(ScriptWriter&)>;

  ConnectorScript() = default;
  // Virtual, so an implementation can be destroyed through this base.
  virtual ~ConnectorScript();
  ConnectorScript(const ConnectorScript&) = delete;
  ConnectorScript& operator=(const ConnectorScript&) = delete;

  virtual void setLogHandler(LogHandler handler) = 0;
  virtual int connect(const std::string& ip, int port) = 0;
  virtual bool hasConnected() = 0;
  virtual int login(const std::string& user, const std::string& passwd) = 0;
  virtual bool hasLogined() = 0;
  virtual int logout() = 0;
  virtual int disconnect() = 0;
  // ConnectorScriptTcp returns 0 also for an event nobody subscribed to, and -1 when parsing or
  // the callback throws.
  virtual int parseEvent(std::string event) = 0;
  virtual int doRead() = 0;
  virtual int sendFile(const std::string& path) = 0;
  virtual int sendString(const std::string& script) = 0;
  // ConnectorScriptTcp ignores the writer's return value, so a nonzero result does not stop the
  // send.
  virtual int send(const std::string& name, WriterCallback writer) = 0;
  virtual int subscribeVariableUpdate(VariableUpdateCallback callback) = 0;
  virtual int subscribeScriptError(ScriptErrorCallback callback) = 0;
  // Takes precedence in ConnectorScriptTcp: with both error callbacks set, only this one is
  // called.
  virtual int subscribeScriptError2(ScriptErrorCallback2 callback) = 0;
  virtual int setEventCallback(EventCallback callback) = 0;
};

}  // namespace vorn_sdk
}  // namespace kesh
