#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "src/connector_script_tcp/connector_script.h"

namespace kesh {
namespace vorn_sdk {

// The script channel over TCP. Scripts go out with one blocking send on the
// caller's thread; the receive thread "vorn_script_tcp", started by the
// constructor, polls for event batches while logged in and hands each event
// text to parseEvent.
//
// Thread-safety: every operation may be called from any thread, also from the
// callbacks on the receive thread. connect, disconnect and the sends hold a
// recursive connector lock (the sends for up to the 10 s send time-out); the
// probe, login's wait, logout, the flags and the setters take no lasting lock.
// Records and the connection-event callback of an operation that holds the
// connector lock are issued after it is released. Callbacks run on the receive
// thread one at a time, outside every lock of this object; a replaced callback
// is released outside them too.
//
// Lifetime: the destructor ends and joins the receive thread. An object that
// may lose its last owner on its own receive thread (a callback dropping it)
// must be made by create().
class ZUDIRO_API ConnectorScriptTcp : public ConnectorScript {
 public:
  ConnectorScriptTcp();
  ~ConnectorScriptTcp() override;

  // A shared connector whose release on its own receive thread is safe: the
  // thread then ends by itself and destroys the object on its way out.
  static std::shared_ptr<ConnectorScriptTcp> create();

  // An empty handler is ignored and the previous one stays.
  void setLogHandler(LogHandler handler) override;

  // Opens the connection to a numeric address (port: its low 16 bits).
  // Returns 1 when a live connection exists, 0 when connected, -1 when the
  // old socket cannot be closed or the connection fails (IPv6 addresses fail:
  // the socket is IPv4). Throws std::system_error when the socket cannot be
  // opened, no-delay or the send buffer is refused, or ip is not numeric.
  int connect(const std::string& ip, int port) override;
  // True while connected and the peer has not ended the stream; looks without
  // waiting and without taking bytes. A lost connection is dropped, both
  // flags cleared and the event callback called with 1.
  bool hasConnected() override;
  // Starts the receive thread's polling; user and password are not used.
  // Returns 0, or -1 when not connected or when the thread does not
  // acknowledge within 1 s (as when already polling).
  int login(const std::string& user, const std::string& passwd) override;
  bool hasLogined() override;
  // Clears the logged-in flag; the thread pauses after its current handler.
  // The read in flight stays. Returns 0.
  int logout() override;
  // Cancels and drops the connection. Returns 0 (also when not connected),
  // -1 when the cancel failed.
  int disconnect() override;
  // One event text; see the event parser. Runs on the receive thread.
  int parseEvent(std::string event) override;
  // Starts the read of up to 65536 bytes unless one is in flight. Returns 0,
  // or -1 when not connected.
  int doRead() override;

  // Each sends one script followed by "\r\n\r\n" within 10 s; 0 or -1. A
  // failed write closes the connection. sendString and sendFile refuse a text
  // with "\r\n\r\n" anywhere but at its end; sendFile refuses a file it cannot
  // read. send writes "def <name>() \n", the writer's text and "end\n"; the
  // writer runs on the caller's thread without the connector lock. Throw
  // std::system_error when closing a failed socket fails; send throws
  // std::bad_function_call for an empty writer and passes on what the writer
  // throws (nothing is sent then).
  int sendFile(const std::string& path) override;
  int sendString(const std::string& script) override;
  int send(const std::string& name, WriterCallback writer) override;

  // Each stores a copy (an empty callback clears it) and returns 0.
  int subscribeVariableUpdate(VariableUpdateCallback callback) override;
  int subscribeScriptError(ScriptErrorCallback callback) override;
  int subscribeScriptError2(ScriptErrorCallback2 callback) override;
  int setEventCallback(EventCallback callback) override;

 private:
  class Pending;
  struct Destroyer;
  using Socket = asio::ip::tcp::socket;
  using SocketPtr = std::shared_ptr<Socket>;

  std::shared_ptr<const LogHandler> logHandler() const;
  bool probe(Pending& pending);
  int connectLocked(const std::string& ip, int port, Pending& pending);
  int disconnectLocked(Pending& pending);
  int checkSendable(Pending& pending, const char* not_logined);
  int writeScript(const std::string& text, bool is_file, Pending& pending);
  int sendChecked(const std::string& text, bool is_file, Pending& pending);
  void onRead(const std::weak_ptr<Socket>& reader, const asio::error_code& ec, std::size_t n);
  void failRead(const std::string& message);
  void requestPause();
  void callEventCallback(int code);
  void run();
  void release();
  // Ends the receive loop and closes the socket without waiting for the
  // thread (also run at process exit).
  void stopThread();

  std::recursive_mutex mutex_;  // the connector lock
  std::condition_variable_any wake_;
  asio::io_context io_;
  // Keeps the loop from running out of work, so an idle poll waits for a
  // handler instead of returning at once.
  asio::executor_work_guard<asio::io_context::executor_type> work_;

  // Guards every call on the socket object and the pointer itself; never held
  // across a blocking call.
  mutable std::mutex socket_mutex_;
  SocketPtr socket_;

  mutable std::mutex callback_mutex_;
  std::shared_ptr<const LogHandler> log_handler_;
  std::shared_ptr<const VariableUpdateCallback> variable_callback_;
  std::shared_ptr<const ScriptErrorCallback> error_callback_;
  std::shared_ptr<const ScriptErrorCallback2> error_callback2_;
  std::shared_ptr<const EventCallback> event_callback_;

  std::atomic<bool> running_{true};
  std::atomic<bool> connected_{false};
  std::atomic<bool> logined_{false};
  std::atomic<bool> acknowledged_{false};
  std::atomic<bool> polling_{false};
  std::atomic<bool> read_in_flight_{false};
  std::atomic<unsigned> pause_requests_{0};
  std::atomic<bool> destroy_on_exit_{false};

  // Receive thread only.
  std::string accumulated_;
  std::array<char, 65536> buffer_{};

  std::shared_ptr<std::thread> thread_;
};

}  // namespace vorn_sdk
}  // namespace kesh
