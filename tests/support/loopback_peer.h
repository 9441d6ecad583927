#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zudiro_test {

// A scripted peer on 127.0.0.1 for byte-exact and hostile-peer tests: it
// accepts one connection (and another at each Accept step) and runs its
// steps in order on its own thread. Everything read is captured. The
// destructor closes the sockets and joins the thread.
class LoopbackPeer {
 public:
  // Serve: the bytes to write in answer to one type-1 frame's payload.
  using Answer = std::function<std::string(const std::string& payload)>;
  struct Step {
    enum Kind { Read, Write, Pause, Close, Reset, Serve, Trickle, Accept, WaitClosed } kind;
    size_t count = 0;    // Read: bytes to read (blocks until they arrived or the peer closed);
                         // Write: times to write the bytes (0 counts as 1)
    std::string bytes;   // Write, Trickle: raw bytes
    int ms = 0;          // Pause; Trickle: the gap after each byte; WaitClosed: the most to wait
    Answer answer = {};  // Serve
  };
  static Step read(size_t n) { return {Step::Read, n, {}, 0}; }
  static Step write(std::string b) { return {Step::Write, 0, std::move(b), 0}; }
  static Step pause(int ms) { return {Step::Pause, 0, {}, ms}; }
  // The same bytes `times` times over (a stream of them).
  static Step repeat(std::string b, size_t times) { return {Step::Write, times, std::move(b), 0}; }
  // One byte at a time, `gap_ms` after each.
  static Step trickle(std::string b, int gap_ms) {
    return {Step::Trickle, 0, std::move(b), gap_ms};
  }
  // Accepts the client's next connection; the earlier one stays open, unread.
  static Step accept() { return {Step::Accept, 0, {}, 0}; }
  // Reads nothing and waits (at most `ms`) until the client closes its end.
  static Step waitClosed(int ms) { return {Step::WaitClosed, 0, {}, ms}; }
  static Step close() { return {Step::Close, 0, {}, 0}; }
  static Step reset() { return {Step::Reset, 0, {}, 0}; }
  // Answers every type-1 frame at once until the client closes; the frames
  // are not captured (for benchmarks and long exchanges).
  static Step serve(Answer answer) { return {Step::Serve, 0, {}, 0, std::move(answer)}; }

  // `receive_buffer` > 0 shrinks the kernel's receive buffer, so a peer that
  // reads nothing fills up after a few KiB.
  explicit LoopbackPeer(std::vector<Step> steps, int receive_buffer = 0);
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
  // Waits until n connections were accepted (or the timeout passed).
  bool waitAccepted(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));
  // Waits until the first n steps have run (or the timeout passed): a test
  // that goes on reading after its event knows when the event happened.
  bool waitSteps(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  void run();
  int acceptOne();
  void serve(int fd, const Answer& answer);

  std::vector<Step> steps_;
  int listen_fd_ = -1;
  int conn_fd_ = -1;
  std::vector<int> earlier_fds_;  // connections before the last Accept
  int port_ = 0;
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  bool all_ran_ = false;
  std::string received_;
  size_t accepted_ = 0;
  size_t steps_run_ = 0;
  std::thread thread_;
};

}  // namespace zudiro_test
