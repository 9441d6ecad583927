#pragma once

// The closed real-time loop's controller side, for the loop benchmarks: a
// peer on 127.0.0.1 that streams a topic of six doubles ([2, seq, d1..d5],
// the first value numbering the packet) at a fixed rate and reads the
// answering commands ([c, seq, ...]), timing each from its own write of the
// packet to its read of the answer. The floor is a raw socket client that
// echoes every frame unchanged: a ping-pong of the same frame sizes.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/loopback_floor.h"

namespace zudiro_bench {

struct LoopResult {
  long sent = 0;
  long answered = 0;
  double seconds = 0;      // from the first packet to the last answer
  std::vector<double> us;  // write-to-answer latencies
  double percentile(double p) {
    if (us.empty()) return 0;
    std::sort(us.begin(), us.end());
    return us[std::min(us.size() - 1, static_cast<size_t>(static_cast<double>(us.size()) * p))];
  }
};

class LoopPeer {
 public:
  using Clock = std::chrono::steady_clock;

  // `table`: the peer sends the real-time connection table first.
  explicit LoopPeer(bool table) : table_(table) { lfd_ = listenLoopback(port_); }
  ~LoopPeer() { ::close(lfd_); }
  int port() const { return port_; }

  // The topic packet numbered `seq`, framed.
  static std::string packet(int chanel, long seq) {
    const nlohmann::json p = {chanel, static_cast<double>(seq), 0.1, 0.2, 0.3, 0.4, 0.5};
    const auto cbor = nlohmann::json::to_cbor(p);
    std::string f = "SOF";
    f += '\0';
    f += static_cast<char>(cbor.size() >> 8);
    f += static_cast<char>(cbor.size() & 0xFF);
    return f + std::string(cbor.begin(), cbor.end());
  }

  // Accepts one client, streams `count` packets at `hz` and reads the
  // answers, until all came or 200 ms after the last packet.
  LoopResult run(int hz, long count) {
    LoopResult r;
    const int fd = acceptClient();
    if (fd < 0) return r;
    std::vector<std::atomic<std::int64_t>> written(static_cast<size_t>(count));
    std::atomic<bool> writing_done{false};
    std::atomic<std::int64_t> last_write{0};
    const auto origin = Clock::now();
    auto ns = [&] {
      return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin).count();
    };
    std::thread writer([&] {
      const auto period = std::chrono::nanoseconds(1000000000L / hz);
      auto next = Clock::now();
      for (long seq = 0; seq < count; ++seq) {
        std::this_thread::sleep_until(next);
        next += period;
        const std::string f = packet(2, seq);
        written[static_cast<size_t>(seq)] = ns();
        if (::send(fd, f.data(), f.size(), MSG_NOSIGNAL) < 0) break;
        last_write = ns();
        ++r.sent;
      }
      writing_done = true;
    });
    char head[6];
    std::vector<char> body;
    std::int64_t last_answer = 0;
    timeval tv{0, 200000};  // the answers' grace after the last packet
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    while (r.answered < count) {
      if (!readFrame(fd, head, body)) {
        if (writing_done && ns() - last_write > 200000000) break;
        continue;
      }
      const auto v = nlohmann::json::from_cbor(body, true, false);
      if (!v.is_array() || v.size() < 2) continue;
      const long seq = static_cast<long>(v[1].get<double>());
      if (seq < 0 || seq >= count) continue;
      last_answer = ns();
      r.us.push_back(static_cast<double>(last_answer - written[static_cast<size_t>(seq)]) / 1000.0);
      ++r.answered;
    }
    writer.join();
    r.seconds = static_cast<double>(last_answer) / 1e9;
    ::close(fd);
    return r;
  }

  // Accepts one client, then writes `count` copies of `frame` as fast as the
  // socket takes them (64 to a write) and closes.
  void stream(const std::string& frame, long count) {
    const int fd = acceptClient();
    if (fd < 0) return;
    std::string chunk;
    for (int i = 0; i < 64; ++i) chunk += frame;
    for (long sent = 0; sent < count; sent += 64) {
      const std::string& part =
          count - sent >= 64 ? chunk
                             : chunk.substr(0, frame.size() * static_cast<size_t>(count - sent));
      if (!sendAll(fd, part)) break;
    }
    ::close(fd);
  }

  // Reads one type-0 frame; false on time-out, end or error.
  static bool readFrame(int fd, char (&head)[6], std::vector<char>& body) {
    if (!readAll(fd, head, 6)) return false;
    body.resize((static_cast<unsigned char>(head[4]) << 8) | static_cast<unsigned char>(head[5]));
    return readAll(fd, body.data(), body.size());
  }

  static bool readAll(int fd, char* buf, size_t n) {
    size_t got = 0;
    while (got < n) {
      const ssize_t k = ::recv(fd, buf + got, n - got, 0);
      if (k <= 0) {
        if (got == 0 || k == 0) return false;
        continue;  // a time-out in the middle of a frame: the rest follows
      }
      got += static_cast<size_t>(k);
    }
    return true;
  }

 private:
  // Accepts one client (no-delay set); with the table, sends it and waits
  // for the client's first frame, which says it has logged in. -1 when the
  // client went away first.
  int acceptClient() {
    const int fd = ::accept(lfd_, nullptr, nullptr);
    if (fd < 0) return -1;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (table_) {
      const std::string t = R"({"protocol":"rtde","version":1,"input":{"a":0},"output":{"q":1}})"
                            "\n\n";
      char head[6];
      std::vector<char> body;
      if (!sendAll(fd, t) || !readFrame(fd, head, body)) {
        ::close(fd);
        return -1;
      }
    }
    return fd;
  }

  static bool sendAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t k = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
      if (k <= 0) return false;
      done += static_cast<size_t>(k);
    }
    return true;
  }

  bool table_;
  int lfd_ = -1;
  int port_ = 0;
};

// The floor: a raw client that writes every frame back as it came.
class RawEcho {
 public:
  explicit RawEcho(int port) {
    fd_ = connectLoopback(port);
    thread_ = std::thread([this] {
      char head[6];
      std::vector<char> body;
      while (LoopPeer::readFrame(fd_, head, body)) {
        std::string f(head, 6);
        f.append(body.data(), body.size());
        if (::send(fd_, f.data(), f.size(), MSG_NOSIGNAL) < 0) break;
      }
    });
  }
  ~RawEcho() {
    ::shutdown(fd_, SHUT_RDWR);
    thread_.join();
    ::close(fd_);
  }

 private:
  int fd_ = -1;
  std::thread thread_;
};

}  // namespace zudiro_bench
