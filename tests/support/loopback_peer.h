#pragma once

#include <chrono>
#include <condition_variable>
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
  struct Step {
    enum Kind { Read, Write, Pause, Close, Reset } kind;
    size_t count = 0;   // Read: bytes to read (blocks until they arrived or the peer closed)
    std::string bytes;  // Write: raw bytes
    int ms = 0;         // Pause
  };
  static Step read(size_t n) { return {Step::Read, n, {}, 0}; }
  static Step write(std::string b) { return {Step::Write, 0, std::move(b), 0}; }
  static Step pause(int ms) { return {Step::Pause, 0, {}, ms}; }
  static Step close() { return {Step::Close, 0, {}, 0}; }
  static Step reset() { return {Step::Reset, 0, {}, 0}; }

  explicit LoopbackPeer(std::vector<Step> steps);
  ~LoopbackPeer();
  LoopbackPeer(const LoopbackPeer&) = delete;
  LoopbackPeer& operator=(const LoopbackPeer&) = delete;

  int port() const { return port_; }
  // Waits until every step ran (or the timeout passed); returns whether they all ran.
  bool waitDone(std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Bytes read so far. Thread-safe.
  std::string received();

 private:
  void run();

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
