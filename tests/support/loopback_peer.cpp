/*
 * Plays a fixed list of socket steps against one client at a time and lets a test thread watch the
 * progress. The constructor opens the port and starts the thread; run() accepts a connection, then
 * works through the steps until one fails or the list ends. Bytes read, connections accepted and
 * steps finished are kept under one mutex, and each change wakes the wait methods through a shared
 * condition variable.
 */
#include "tests/support/loopback_peer.h"
#include "tests/support/listen_loopback.h"
#include "tests/support/read_exactly.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace zudiro_test {

// Listening starts before the thread does, so port() is valid and a client can connect as soon as
// the constructor returns.
LoopbackPeer::LoopbackPeer(std::vector<Step> steps, int receive_buffer) : steps_(std::move(steps)) {
  listen_fd_ = listenLoopback(port_, 4, receive_buffer);
  thread_ = std::thread([this] { run(); });
}

LoopbackPeer::~LoopbackPeer() {
  // Unblocks accept/recv in the peer thread.
  ::shutdown(listen_fd_, SHUT_RDWR);
  {
    // The peer thread replaces conn_fd_ under this lock. Shutdown wakes a blocked call but keeps
    // the descriptor number taken; the closes wait until the join, when no thread can still use
    // it.
    std::lock_guard<std::mutex> lk(mu_);
    if (conn_fd_ >= 0) ::shutdown(conn_fd_, SHUT_RDWR);
  }
  thread_.join();
  if (conn_fd_ >= 0) ::close(conn_fd_);
  for (int fd : earlier_fds_) ::close(fd);
  ::close(listen_fd_);
}

int LoopbackPeer::acceptOne() {
  int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) {
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::lock_guard<std::mutex> lk(mu_);
    // Kept open until the destructor, so the client sees no close on its earlier connection.
    if (conn_fd_ >= 0) earlier_fds_.push_back(conn_fd_);
    conn_fd_ = fd;
    ++accepted_;
    cv_.notify_all();
  }
  return fd;
}

void LoopbackPeer::run() {
  int fd = acceptOne();
  bool ok = fd >= 0;
  for (size_t i = 0; ok && i < steps_.size(); ++i) {
    const Step& s = steps_[i];
    switch (s.kind) {
      case Step::Read: {
        size_t got = 0;
        char buf[4096];
        while (got < s.count) {
          // Never asks for more than the step still lacks, so later bytes stay in the socket for
          // the next step: a count of 5000 takes at most 4096 bytes, then the remaining 904.
          ssize_t r = ::recv(fd, buf, std::min(sizeof buf, s.count - got), 0);
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) {
            ok = false;
            break;
          }
          got += static_cast<size_t>(r);
          std::lock_guard<std::mutex> lk(mu_);
          received_.append(buf, static_cast<size_t>(r));
          cv_.notify_all();
        }
        break;
      }
      case Step::Write:
        for (size_t n = 0; ok && n < std::max<size_t>(s.count, 1); ++n) {
          if (::send(fd, s.bytes.data(), s.bytes.size(), MSG_NOSIGNAL) !=
              static_cast<ssize_t>(s.bytes.size()))
            ok = false;
        }
        break;
      case Step::Trickle:
        for (size_t n = 0; ok && n < s.bytes.size(); ++n) {
          if (::send(fd, &s.bytes[n], 1, MSG_NOSIGNAL) != 1) ok = false;
          // The gap between bytes is the thing under test.
          std::this_thread::sleep_for(std::chrono::milliseconds(s.ms));
        }
        break;
      case Step::Accept:
        fd = acceptOne();
        ok = fd >= 0;
        break;
      case Step::WaitClosed: {
        // POLLRDHUP reports the client's close even while unread data is queued, which a plain
        // read would have to drain first. A timeout gives 0 and fails the step.
        pollfd p{fd, POLLRDHUP, 0};
        int r;
        do {
          r = ::poll(&p, 1, s.ms);
        } while (r < 0 && errno == EINTR);
        ok = r > 0;
        break;
      }
      case Step::Pause:
        // A scripted gap on the wire is the thing under test here.
        std::this_thread::sleep_for(std::chrono::milliseconds(s.ms));
        break;
      case Step::Close:
        ::shutdown(fd, SHUT_WR);
        break;
      case Step::Serve:
        serve(fd, s.answer);
        break;
      case Step::Reset: {
        // Lingering for zero seconds makes close() send a reset instead of an orderly end.
        linger l{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &l, sizeof l);
        std::lock_guard<std::mutex> lk(mu_);
        ::close(fd);
        // Cleared under the same lock as the close, so the destructor cannot shut down or close a
        // number that has since been reused.
        conn_fd_ = fd = -1;
        ok = false;  // nothing can follow a reset
        // A reset as the last step leaves the script successful; with steps after it, the reset
        // still counts as run but waitDone() returns false.
        if (i + 1 == steps_.size()) ok = true;
        break;
      }
    }
    if (ok || s.kind == Step::Reset) {
      std::lock_guard<std::mutex> lk(mu_);
      ++steps_run_;
      cv_.notify_all();
    }
    if (!ok && s.kind != Step::Reset) break;
    if (fd < 0) break;
  }
  std::lock_guard<std::mutex> lk(mu_);
  // Set on failure too, so that waiters return at once instead of sitting out their timeout.
  done_ = true;
  all_ran_ = ok;
  cv_.notify_all();
}

bool LoopbackPeer::waitDone(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lk(mu_);
  return cv_.wait_for(lk, timeout, [this] { return done_; }) && all_ran_;
}

std::string LoopbackPeer::received() {
  std::lock_guard<std::mutex> lk(mu_);
  return received_;
}

void LoopbackPeer::serve(int fd, const Answer& answer) {
  unsigned char head[8];
  std::string payload;
  while (readExactly(fd, reinterpret_cast<char*>(head), sizeof head) && head[3] == 1) {
    // The payload length is big-endian: bytes 0, 0, 1, 2 give 258.
    const size_t n = size_t(head[4]) << 24 | size_t(head[5]) << 16 | size_t(head[6]) << 8 | head[7];
    payload.resize(n);
    if (!readExactly(fd, &payload[0], n)) return;
    const std::string reply = answer(payload);
    if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(reply.size()))
      return;
  }
}

bool LoopbackPeer::waitReceived(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lk(mu_);
  // The wait also ends when the script does, so the size is checked again: with 3 bytes read of 5
  // wanted and the script over, this returns false immediately.
  return cv_.wait_for(lk, timeout, [&] { return received_.size() >= n || done_; }) &&
         received_.size() >= n;
}

bool LoopbackPeer::waitSteps(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lk(mu_);
  return cv_.wait_for(lk, timeout, [&] { return steps_run_ >= n || done_; }) && steps_run_ >= n;
}

bool LoopbackPeer::waitAccepted(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lk(mu_);
  return cv_.wait_for(lk, timeout, [&] { return accepted_ >= n || done_; }) && accepted_ >= n;
}

}  // namespace zudiro_test
