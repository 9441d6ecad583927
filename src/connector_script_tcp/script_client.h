#pragma once

/// \file
/// The script channel's client, ScriptClient.

#include <functional>
#include <memory>
#include <string>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "src/connector_script_tcp/script_writer.h"

namespace kesh {
namespace vorn_sdk {

/// The user's object for the script channel: connect, log in, send scripts,
/// and receive variable updates and script errors on the receive thread
/// "vorn_script_tcp". Results: 0 success, -1 failure unless a method says
/// otherwise. Every method may be called from any thread, also from the
/// callbacks on the receive thread; sends go out on the caller's thread, one
/// at a time, and disconnect() ends a connect or send in progress at once
/// (-1 there). Not copyable.
///
/// The destructor logs out, disconnects, cuts every call in progress on other
/// threads short (a connect, a send, a login: -1) and waits for them and for
/// the receive thread: never for the controller, only for the user's own
/// writer, callback or log handler still running. A client released by one
/// of its own callbacks lets the thread end by itself; one must not be
/// destroyed inside its own call on the same thread (a send's writer, a log
/// handler of a call).
class ZUDIRO_API ScriptClient {
 public:
  /// A client that is not connected; starts its receive thread "vorn_script_tcp".
  ScriptClient();
  ~ScriptClient();
  ScriptClient(const ScriptClient&) = delete;
  ScriptClient& operator=(const ScriptClient&) = delete;

  /// Routes this client's log records to handler(level, file, line, text).
  /// An empty handler (Python: None) keeps the previous one. It runs on the thread that writes
  /// the record (the caller's, or "vorn_script_tcp"), outside the client's locks and a connect's
  /// turn, and never after the destructor returned: it may call this client, connect included (a
  /// connect from a connect's records runs; one from that one's records returns -1 at once,
  /// without a record).
  void setLogHandler(LogHandler handler);
  /// Connects to the script server at ip (numeric IPv4) and port; nothing is sent.
  /// Returns 0, 1 when a live connection exists, -1 on failure (also when disconnect ends it).
  /// Raises RuntimeError (C++: std::system_error) for a host name, before anything changes.
  int connect(const std::string& ip, int port);
  /// Whether the connection is alive: a probe that neither blocks nor consumes data.
  /// A lost connection is dropped (connected and logged in cleared).
  bool hasConnected();
  /// Lets the receive thread read events; user and passwd are not used and nothing is sent.
  /// Returns 0, or -1 when not connected (an Error record "Script client login FAILED: ..." when
  /// the controller closed the connection before) or when the thread does not answer within 1 s
  /// (as when already logged in).
  int login(const std::string& user, const std::string& passwd);
  /// Whether the client is logged in (its thread reads events).
  bool hasLogined();
  /// Stops reading events after the read in flight; the connection stays. Returns 0.
  int logout();
  /// Closes the connection, ending a connect or send in progress at once (-1 there).
  /// An unfinished event batch is dropped. Returns 0 (also when not connected), -1 when the
  /// cancel failed.
  int disconnect();
  /// Sends the script in the file at path, followed by the terminator CR LF CR LF.
  /// Returns 0, or -1 (not connected or logged in, a file it cannot open or read whole, the
  /// terminator inside the text, a failed write, which closes the connection); within 10 s, the
  /// file's read included (a FIFO is read as its writer writes, until it closes). A file over
  /// 64 MiB, or one that never ends (a device), is refused with an Error record and nothing is
  /// sent. disconnect() and the destruction end a read in progress at once (-1).
  int sendFile(const std::string& path);
  /// Sends the script text, followed by the terminator CR LF CR LF.
  /// Returns 0, or -1 (not connected or logged in, the terminator anywhere but at the text's end, a
  /// failed write, which closes the connection); within 10 s, a send in progress included.
  int sendString(const std::string& script);
  /// Sends the script function name: "def <name>() ", a line feed, what writer writes, "end".
  /// writer runs on the calling thread, outside the client's locks (a send waiting for its turn
  /// waits after it), and must return an int (Python: anything else raises
  /// TypeError); an empty one throws std::bad_function_call, and what it throws passes on with
  /// nothing sent. Returns 0, or -1 as sendString.
  int send(const std::string& name, std::function<int(ScriptWriter&)> writer);
  // Callbacks run on the receive thread, in batch order. Each returns 0.
  /// Calls callback(name, value) for every update of a script variable; value is its text.
  /// Replaces an earlier callback (an empty one clears it).
  int subscribeVariableUpdate(
      std::function<void(const std::string& name, const std::string& value)> callback);
  /// Calls callback(data) for every script error; data is the error's compact JSON text.
  /// A string datum keeps its quotes. Not called while a subscribeScriptError2 callback is set.
  int subscribeScriptError(std::function<void(const std::string& data)> callback);
  /// Calls callback(data, traceback) for every script error, as compact JSON texts.
  /// traceback is empty when the error has none. While it is set, subscribeScriptError's callback
  /// is not called.
  int subscribeScriptError2(
      std::function<void(const std::string& data, const std::string& traceback)> callback);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorn_sdk
}  // namespace kesh
