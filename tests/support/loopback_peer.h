#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zudiro_test {

// A scripted peer on 127.0.0.1 for byte-exact tests: it accepts one
// connection and runs its steps in order on its own thread. Everything read
// is captured. The destructor closes the sockets and joins the thread.
class LoopbackPeer {
 public:
  // Serve: the bytes to write in answer to one type-1 frame's payload.
  using Answer = std::function<std::string(const std::string& payload)>;
  struct Step {
    enum Kind { Read, Write, Pause, Close, Reset, Serve } kind;
    size_t count = 0;    // Read: bytes to read (blocks until they arrived or the peer closed)
    std::string bytes;   // Write: raw bytes
    int ms = 0;          // Pause
    Answer answer = {};  // Serve
  };
  static Step read(size_t n) { return {Step::Read, n, {}, 0}; }
  static Step write(std::string b) { return {Step::Write, 0, std::move(b), 0}; }
  static Step pause(int ms) { return {Step::Pause, 0, {}, ms}; }
  static Step close() { return {Step::Close, 0, {}, 0}; }
  static Step reset() { return {Step::Reset, 0, {}, 0}; }
  // Answers every type-1 frame at once until the client closes; the frames
  // are not captured (for benchmarks and long exchanges).
  static Step serve(Answer answer) { return {Step::Serve, 0, {}, 0, std::move(answer)}; }

  explicit LoopbackPeer(std::vector<Step> steps);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int port() const { return port_; }
  // Waits until every step ran (or the timeout passed); returns whether they all ran.
  bool waitDone(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Bytes read so far. Thread-safe.
  std::string received();
  // Waits until at least n bytes were read (or the timeout passed); returns
  // whether they were.
  bool waitReceived(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  void run();
  void serve(int fd, const Answer& answer);

  std::vector<Step> steps_;
  int listen_fd_ = -1;
  int conn_fd_ = -1;
  int port_ = 0;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool all_ran_ = false;
  std::string received_;
  std::thread thread_;
};

}  // namespace zudiro_test
