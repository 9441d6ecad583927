#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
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
#include "src/tcp/channel_worker.h"
#include "src/tcp/link_reader.h"
#include "src/tcp/log_slot.h"
#include "src/tcp/recursive_timed_mutex.h"
#include "src/tcp/slot.h"

namespace kesh {
namespace vorn_sdk {

// The largest script file sendFile reads (64 MiB): a larger one, or one that
// never ends (a device), is refused and nothing is sent.
constexpr std::size_t kMaxScriptFileBytes = std::size_t(64) << 20;

// The script channel over TCP. Scripts go out with one blocking send on the
// caller's thread; the receive thread "vorn_script_tcp", started by the
// constructor, polls for event batches while logged in and hands each event
// text to parseEvent.
//
// Bounds (the peer bounds shared by every channel): the text of one batch,
// up to and with its terminator, is at most kMaxPeerMessageBytes (64 MiB),
// refused before it is stored; an event nested deeper than kMaxPeerDepth
// (512) is refused while it is parsed. Every complete batch is delivered as
// soon as its terminator arrives; the unfinished rest of a connection is
// dropped with it (on disconnect, a lost connection and connect).
//
// Thread-safety: every operation may be called from any thread, also from the
// callbacks on the receive thread. The connector lock is held only for short
// steps: a blocking connect or send holds nothing that disconnect needs, and
// disconnect (or the stop at process end) ends such a call at once: it
// returns -1. Sends
// are serialised among themselves within their own 10 s. Records and the
// connection-event callback of an operation are issued outside the connector
// lock. Callbacks run on the receive thread one at a time, outside every lock
// of this object; a replaced callback is released outside them too.
//
// Lifetime: the destructor ends and joins the receive thread; it waits only
// for an event in progress (a callback, or the parse of one event text). An
// object that may lose its last owner on its own receive thread (a callback
// dropping it) must be made by create().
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
  // the socket is IPv4), also when disconnect or the destructor ends the
  // attempt. Concurrent connects run one after the other. Throws
  // std::system_error when the socket cannot be opened, no-delay or the send
  // buffer is refused, or ip is not numeric.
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
  // Cancels and drops the connection, ending a connect or send in progress,
  // and drops an unfinished batch. Returns 0 (also when not connected), -1
  // when the cancel failed. Never waits for a connect or send.
  int disconnect() override;
  // One event text; see the event parser. The parse is bounded in depth
  // (kMaxPeerDepth); a refused or failing text gives one Warning record
  // quoting at most its first 4096 bytes. Runs on the receive thread.
  int parseEvent(std::string event) override;
  // Starts the read of up to 65536 bytes unless one is in flight. Returns 0,
  // or -1 when not connected.
  int doRead() override;

  // Each sends one script followed by "\r\n\r\n" within 10 s (waiting for
  // a send in progress included); 0 or -1. A failed write closes the
  // connection it used. sendString and sendFile refuse a text
  // with "\r\n\r\n" anywhere but at its end; sendFile refuses a file it cannot
  // read. send writes "def <name>() \n", the writer's text and "end\n"; the
  // writer runs on the caller's thread without the connector lock. Throw
  // std::system_error when closing a failed socket fails; send throws
  // std::bad_function_call for an empty writer and passes on what the writer
  // throws (nothing is sent then). sendFile reads its file without blocking
  // on it (a FIFO's writer is waited for within the 10 s), at most
  // kMaxScriptFileBytes, and disconnect or the destructor end that read too.
  int sendFile(const std::string& path) override;
  int sendString(const std::string& script) override;
  int send(const std::string& name, WriterCallback writer) override;

  // Test seam: the connect calls in progress (waiting ones included).
  int connectCalls() const { return slot_.connectCalls(); }
  // Test seam: the public calls in progress (connects included).
  int calls() const { return slot_.calls(); }

  // Each stores a copy (an empty callback clears it) and returns 0.
  int subscribeVariableUpdate(VariableUpdateCallback callback) override;
  int subscribeScriptError(ScriptErrorCallback callback) override;
  int subscribeScriptError2(ScriptErrorCallback2 callback) override;
  int setEventCallback(EventCallback callback) override;

 private:
  using Use = tcp::SlotCore::Use;
  using Call = tcp::SlotCore::Call;
  struct Destroyer;
  using Link = tcp::SocketLink;
  using LinkPtr = std::shared_ptr<Link>;

  bool probe(asio::error_code* why = nullptr);
  int connectSerialised(const Call& call, const std::string& ip, int port);
  int connectFailed(const Call& call, const asio::error_code& ec);
  int disconnectLocked();
  int checkSendable(const char* not_logined);
  // A failure's record level: Error, or Debug once the destruction began.
  int failureLevel() const;
  int writeScript(const std::string& text, std::chrono::steady_clock::time_point deadline);
  int sendChecked(const std::string& text, std::chrono::steady_clock::time_point deadline);
  // The bytes of one read of `link`: batches split into events. False when
  // an unfinished batch passed its bound and the connection was lost.
  bool takeRead(const LinkPtr& link, const char* data, std::size_t n);
  void dropTail();
  tcp::LinkReader<Link>::Options readOptions();
  tcp::LinkReader<Link>::Channel readChannel();
  void requestPause();
  void callEventCallback(int code);
  void run();
  void release();
  // Ends the receive loop and shuts the sockets down (ending a blocking
  // connect or send) without waiting for anything (also run at process exit).
  void stopThread();

  tcp::RecursiveMutex mutex_;  // the connector lock, held for short steps only
  // One blocking send at a time, taken within the send's own time.
  RecursiveTimedMutex send_mutex_;
  asio::io_context io_;
  // Keeps the loop from running out of work, so an idle poll waits for a
  // handler instead of returning at once.
  asio::executor_work_guard<asio::io_context::executor_type> work_;

  // The connection: its lock guards every call on the socket object; never
  // held across a blocking call. Only the last holder of a link, or a sender
  // holding the send lock, closes it: a blocking call elsewhere keeps its
  // descriptor, which disconnect and the destructor shut down. A read of an
  // earlier connection carries another token.
  tcp::Slot<Link> slot_;

  // The receive thread: the login gate, pause requests and the polling
  // rounds over io_.
  tcp::ChannelWorker worker_{io_};
  tcp::LogSlot log_;
  // Reads and losses of the connection.
  tcp::LinkReader<Link> reader_{slot_, worker_, log_, readOptions(), readChannel()};

  mutable tcp::Mutex callback_mutex_;
  std::shared_ptr<const VariableUpdateCallback> variable_callback_;
  std::shared_ptr<const ScriptErrorCallback> error_callback_;
  std::shared_ptr<const ScriptErrorCallback2> error_callback2_;
  std::shared_ptr<const EventCallback> event_callback_;

  std::atomic<bool> destroy_on_exit_{false};

  std::atomic<std::thread::id> receive_thread_{};

  // Receive thread only: the unfinished batch and the connection it came on.
  std::string accumulated_;
  tcp::Token tail_token_ = 0;
};

}  // namespace vorn_sdk
}  // namespace kesh
