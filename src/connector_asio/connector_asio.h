#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/steady_timer.hpp>

#include "common_interface/export.h"
#include "common_interface/logging.h"
#include "src/connector_asio/connector.h"
#include "src/connector_asio/recursive_timed_mutex.h"
#include "src/frame/frame_codec.h"

namespace kesh {
namespace vorn_sdk {

// The framed JSON-RPC connection: one TCP connection, one request at a time,
// each request one type-1 frame answered by one type-1 frame. It has no
// thread: the thread that sends a request runs the connection's event
// processing until the reply has arrived or the request timeout expired.
//
// Thread-safety: every operation may be called from any thread. Requests are
// serialised by a recursive request lock: Send waits at most 100 ms for it
// (then fails as busy), disconnect and hasConnected wait at most 100 ms (then
// do not touch the socket), connect waits without limit. The flags, the
// timeout and the log handler are safe to use concurrently without the lock.
class ZUDIRO_API ConnectorAsio : public Connector {
 public:
  ConnectorAsio();
  // Closes the socket.
  ~ConnectorAsio() override;
  ConnectorAsio(const ConnectorAsio&) = delete;
  ConnectorAsio& operator=(const ConnectorAsio&) = delete;

  // Sends one request text and returns the reply frame's payload (empty when
  // the wait ended without one). Throws common_interface::VornException
  // (code, message): -1 not connected, -2 not logged in (unless the check is
  // skipped), -3 no socket, -4 busy, -5 send failed, -6 timeout, -7 receive
  // failed; std::system_error when no-delay cannot be set. A reply frame that
  // carries another request's "id" (a late reply) is dropped.
  std::string Send(const std::string& request) override;

  // An empty handler is ignored.
  void setLogHandler(LogHandler handler) override;
  // A copy of the handler (empty when none was set).
  LogHandler getLogHandler() override;

  // Opens the connection to a numeric address (port: low 16 bits). Returns 0,
  // or -8 when the connection cannot be made. Throws std::system_error for a
  // host name and when the socket cannot be opened or configured.
  int connect(const std::string& ip, int port) override;
  // Probes the connection without waiting and without consuming data; a lost
  // connection is closed and reported false.
  bool hasConnected() override;
  // Marks the connection logged in when connected; sends nothing. Returns 0.
  int login(const std::string& user, const std::string& passwd) override;
  bool hasLogined() override;
  // A value above 0 becomes the timeout in milliseconds. Returns 0.
  int setRequestTimeout(int milliseconds) override;
  int logout() override;
  // Returns 0, or -1 when the socket cannot be closed or the request lock
  // cannot be had within 100 ms.
  int disconnect() override;
  void setSkipLoginCheck(bool skip) override;

 private:
  struct Failure {
    int code = 0;
    std::string message;
  };

  LogHandler handler();
  std::string pendingRequest();
  void closeSocket(asio::error_code& ec);
  void startRead();
  void onRead(const asio::error_code& ec, std::size_t n);
  void onFrame(const char* payload, std::size_t length);
  bool isOwnReply(const char* payload, std::size_t length) const;
  void finishRequest(asio::ip::tcp::socket& sock);

  RecursiveTimedMutex request_mutex_;
  asio::io_context io_;
  std::shared_ptr<asio::ip::tcp::socket> socket_;
  asio::steady_timer timer_;

  std::mutex handler_mutex_;
  LogHandler log_handler_;

  FrameParser parser_;
  std::array<char, 1024> buffer_{};
  std::vector<std::uint8_t> frame_;

  std::mutex pending_mutex_;
  std::string pending_request_;

  // Per request; touched only by the thread holding the request lock.
  std::string request_id_;  // compact JSON of the request's "id", empty if none
  std::string reply_;
  Failure failure_;
  bool reply_ready_ = false;
  bool timer_fired_ = false;
  bool empty_frame_seen_ = false;
  int outstanding_ = 0;  // asynchronous operations whose completion has not run

  std::atomic<bool> has_socket_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> logined_{false};
  std::atomic<bool> skip_login_check_{false};
  std::atomic<int> request_timeout_ms_{10};
};

}  // namespace vorn_sdk
}  // namespace kesh
