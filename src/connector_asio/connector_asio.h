#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <asio/error_code.hpp>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "src/connector_asio/connector.h"
#include "src/frame/frame_codec.h"
#include "src/tcp/connection.h"
#include "src/tcp/log_slot.h"
#include "src/tcp/recursive_timed_mutex.h"
#include "src/tcp/slot.h"

namespace kesh {
namespace vorn_sdk {

// The framed JSON-RPC connection: one TCP connection, one request at a time,
// each request one type-1 frame answered by one type-1 frame. It has no
// thread and no event loop: the thread that sends a request does the
// connection's work itself (write, reads, the wait for the reply or the
// request timeout) on the socket's descriptor.
//
// Thread-safety: every operation may be called from any thread. Requests are
// serialised by a recursive request lock: Send waits at most 100 ms for it
// (then fails as busy), disconnect and hasConnected wait at most 100 ms (then
// do not touch the socket), connect waits without limit unless disconnect or
// the destruction cuts it short. Connects run one at a time. No record
// reaches the log handler while the lock is held, nor a connect's while it
// holds its turn, so a handler may call this connector: a request started
// on the thread that holds the lock fails at once as busy (-4), a connect
// started on the thread whose connect holds the turn returns -8 at once
// without a record. The flags, the timeout and the log handler are safe to
// use concurrently without the lock.
//
// Records name this header ("connector_asio.h") as their file.
class ZUDIRO_API ConnectorAsio : public Connector, public jsonrpccxx::IReplyBufferConnector {
 public:
  // The most of the pending request that the busy text quotes, in bytes.
  static constexpr std::size_t kBusyPreviewBytes = 256;

  ConnectorAsio();
  // Cuts a connect in progress short, waits for it to leave, closes the
  // socket.
  ~ConnectorAsio() override;
  ConnectorAsio(const ConnectorAsio&) = delete;
  ConnectorAsio& operator=(const ConnectorAsio&) = delete;

  // Sends one request text and returns the reply frame's payload. Returns or
  // throws within 100 ms (the lock) + the request timeout, whatever the peer
  // does (sending, silent, closing, resetting), plus the time to close.
  // Throws common_interface::VornException (code, message): -1 not
  // connected, -2 not logged in (unless the check is skipped), -3 no socket,
  // -4 busy (the text quotes at most kBusyPreviewBytes of the pending
  // request, cut at a character boundary, "..." marking a cut), -5 send
  // failed, -6 timeout, -7 receive failed, also for a reply frame that
  // declares 2^31 bytes or more (VornException::transportFailure:
  // transportCode() equals the code); std::system_error when no-delay
  // cannot be set; std::length_error for a request of 2^31 bytes or more.
  // After -5 and -7 the connection is closed; after -6 too when the time ran
  // out inside the request's frame (a half frame would spoil every later
  // one), else it stays open unless the probe finds it lost. The first
  // reply frame is the reply. A reply may be up to 2^31 - 1 bytes
  // (kMaxFramePayload): memory follows the bytes that arrive, not the
  // declared length, and a buffer that grew beyond kKeptReadBytes is let go
  // when the request ends, however it ends.
  std::string Send(const std::string& request) override;
  // Send with the reply written into `reply` (its buffer reused), for a
  // caller that keeps one string from call to call. A reply frame that
  // `filter` (when not null) refuses is dropped and reading goes on until
  // an accepted one or the time-out: the JSON-RPC client's filter refuses a
  // reply that carries another request's "id" (a late reply). Throws as
  // Send and whatever the filter throws; `reply` is then unspecified.
  void SendInto(const std::string& request, std::string& reply,
                jsonrpccxx::ReplyFilter* filter) override;

  // An empty handler is ignored.
  void setLogHandler(LogHandler handler) override;
  // A copy of the handler (empty when none was set).
  LogHandler getLogHandler() override;

  // Opens a new connection to a numeric address (port: low 16 bits),
  // closing the one there was. Returns 0, or -8 when the connection cannot
  // be made or disconnect() or the destruction cuts the connect short (also
  // while it waits for another connect or request). Throws
  // std::system_error for a host name and when the socket cannot be opened
  // or configured.
  int connect(const std::string& ip, int port) override;

  // What a connect's handshake decided: connect's result, and whether the
  // connection stays open (false: closed, as by disconnect()).
  struct HandshakeResult {
    int result = 0;
    bool keep_open = true;
  };
  // Where the handshake writes its records (this connector's log, the
  // file it names); they reach the handler once the connect has given its
  // turn back.
  using Records = tcp::Records;
  // The exchange a connect runs on its connection before the connect counts
  // as made (RpcClient's version check), on the connecting thread without
  // the request lock; its requests, and only they, pass without the login
  // check. `cut_short()` answers whether disconnect() or the destruction cut
  // the connect short: a request of the handshake then fails at once, and
  // the handshake should return. Its records go into `records` (they and
  // its requests' reach the handler after the connect's turn).
  using Handshake = std::function<HandshakeResult(const std::function<bool()>& cut_short,
                                                  const Records& records)>;
  // connect, then `handshake` on the connection. A live connection to the
  // same address and port is kept: the result is 0 at once when its
  // handshake passed (result 0), else the handshake runs on it again; a
  // connection elsewhere is closed first. Returns the handshake's result,
  // or -8 as connect (a connect cut during its handshake closes the
  // connection). Throws as connect, and what the handshake throws.
  int connect(const std::string& ip, int port, const Handshake& handshake);
  // The owner's end: cuts every connect in progress, and every later one,
  // short, shuts the connection down (a request in flight on it fails at
  // once; every later one fails as not connected) and waits for the calls
  // in progress (connects, and the owner's calls counted by use()) to leave:
  // at once, but for a log handler they run on their way out. Thread-safe.
  void stop();
  // Counts one call of the connector's owner as in progress until the
  // result is destroyed: stop() waits for it (RpcClient's calls, whose
  // private block the destruction frees after stop()).
  tcp::SlotCore::Use use() { return tcp::SlotCore::Use(slot_); }
  // Test seam: the connect calls in progress (waiting ones included).
  int connectCalls() const { return slot_.connectCalls(); }
  // Probes the connection without waiting and without consuming data; a lost
  // connection is closed and reported false.
  bool hasConnected() override;
  // Marks the connection logged in when connected; sends nothing. Returns 0.
  int login(const std::string& user, const std::string& passwd) override;
  bool hasLogined() override;
  // A value above 0 becomes the timeout in milliseconds. Returns 0.
  int setRequestTimeout(int milliseconds) override;
  int logout() override;
  // Cuts every connect in progress on another thread short (each fails with
  // -8, also one in its handshake or waiting for its turn). Returns 0, or -1
  // when the socket cannot be closed or the request lock cannot be had
  // within 100 ms.
  int disconnect() override;
  void setSkipLoginCheck(bool skip) override;

 private:
  // This channel's connection: where it goes, and whether its handshake
  // passed (both written only by the connect call holding the turn).
  struct Link : tcp::DescriptorLink {
    std::string ip;
    int port = 0;
    bool handshake_passed = false;
  };
  using Slot = tcp::Slot<Link>;
  enum class Opened { fresh, kept, done };

  void setPending(const std::string& request);
  std::string pendingRequest();
  int connectWithTurn(const Slot::Call& call, const std::string& ip, int port,
                      const Handshake& handshake);
  int openLink(const Slot::Call& call, const std::string& ip, int port, bool keep_same,
               Opened& opened);
  int cutConnect(const std::string& ip, int port);
  int disconnectLocked();
  bool probeLocked();
  // Reads until the reply frame has arrived (true) or the deadline passed
  // (false). Throws -7 after disconnecting on a receive failure, -1 when our
  // own cut ended the connection.
  bool readReply(const Link& link, std::chrono::steady_clock::time_point deadline);
  void onFrame(const char* payload, std::size_t length);

  RecursiveTimedMutex request_mutex_;
  // The connection: a blocking connect, which disconnect and the
  // destruction cut short, its handshake included. Its link is used by the
  // thread holding the request lock.
  Slot slot_;
  tcp::LogSlot log_;

  // A reply frame may be as long as the format allows; its buffer grows only
  // as the bytes arrive and is trimmed when the request ends.
  FrameParser parser_{nullptr, kMaxFramePayload};
  FrameCallback on_frame_;
  std::array<char, 1024> buffer_{};

  // The busy text's preview of the request in progress or last sent. Held
  // only to copy at most kBusyPreviewBytes + 3 bytes, so a spin lock.
  std::atomic_flag pending_lock_ = ATOMIC_FLAG_INIT;
  char pending_request_[kBusyPreviewBytes + 3];
  std::size_t pending_size_ = 0;

  // Per request; touched only by the thread holding the request lock.
  jsonrpccxx::ReplyFilter* filter_ = nullptr;  // the caller's, or none
  std::string* reply_ = nullptr;               // the caller's reply buffer
  bool reply_ready_ = false;
  bool empty_frame_seen_ = false;

  // The thread running a connect's handshake.
  std::atomic<std::thread::id> handshake_thread_{};

  std::atomic<bool> logined_{false};
  std::atomic<bool> skip_login_check_{false};
  std::atomic<int> request_timeout_ms_{10};
};

}  // namespace vorn_sdk
}  // namespace kesh
