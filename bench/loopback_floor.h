#pragma once

// The loopback floor that network benchmarks are read against: a peer on
// 127.0.0.1 and RawPingPong, the request/reply of one frame over a raw
// socket (BM_RawPingPong runs it on the version request). A benchmark binary
// that reports a network figure measures RawPingPong too, so both come from
// the same run; every binary measures the same floor.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "tests/support/listen_loopback.h"
#include "tests/support/read_exactly.h"

namespace zudiro_bench {

using Clock = std::chrono::steady_clock;

using zudiro_test::readExactly;

inline std::string frameOf(const std::string& payload) {
  std::string f = "SOF\x01";
  uint32_t n = htonl(static_cast<uint32_t>(payload.size()));
  f.append(reinterpret_cast<const char*>(&n), 4);
  return f + payload;
}

using zudiro_test::listenLoopback;

// A client socket connected to 127.0.0.1:port, no-delay set.
inline int connectLoopback(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  return fd;
}

// Where the benchmark's thread and its peers run: ZUDIRO_BENCH_CPUS="C,P"
// pins the benchmark's thread to core C and every peer started through
// onPeerCore to core P; "C" puts both on core C; unset pins nothing.
struct CorePlan {
  int client = -1;
  int peer = -1;
  static const CorePlan& get() {
    static const CorePlan plan = [] {
      CorePlan p;
      if (const char* s = std::getenv("ZUDIRO_BENCH_CPUS")) {
        char* end = nullptr;
        p.client = static_cast<int>(std::strtol(s, &end, 10));
        p.peer = *end == ',' ? static_cast<int>(std::strtol(end + 1, nullptr, 10)) : p.client;
      }
      return p;
    }();
    return plan;
  }
};

inline void pinThisThread(int cpu) {
  if (cpu < 0) return;
  cpu_set_t set;
  CPU_ZERO(&set);
  CPU_SET(cpu, &set);
  ::pthread_setaffinity_np(::pthread_self(), sizeof set, &set);
}

// Runs `make` (which starts a peer's thread) on the peer core, so the new
// thread inherits it, then returns this thread to the client core.
template <typename Make>
auto onPeerCore(Make make) -> decltype(make()) {
  pinThisThread(CorePlan::get().peer);
  auto made = make();
  pinThisThread(CorePlan::get().client);
  return made;
}

// The floor of one JSON-RPC request: exactly what the request must do to
// its socket, on a pre-built frame. Quick ack and no-delay, one sendmsg of
// header and payload, quick ack and no-delay again, then ppoll to the
// request's deadline and recv of at most 1024 bytes, until the reply frame
// (type 1) is complete. No framing, JSON or copying beyond that.
class RequestFloor {
 public:
  RequestFloor(int fd, std::string frame, std::chrono::milliseconds timeout)
      : fd_(fd), frame_(std::move(frame)), timeout_(timeout) {}

  // False when the reply did not come in time or the socket failed.
  bool call() {
    const auto deadline = Clock::now() + timeout_;
    setOption(TCP_QUICKACK);
    setOption(TCP_NODELAY);
    iovec parts[2] = {{&frame_[0], 8}, {&frame_[8], frame_.size() - 8}};
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = 2;
    if (::sendmsg(fd_, &message, MSG_DONTWAIT | MSG_NOSIGNAL) !=
        static_cast<ssize_t>(frame_.size()))
      return false;
    setOption(TCP_QUICKACK);
    setOption(TCP_NODELAY);
    size_t got = 0, total = 8;
    unsigned char head[8];
    while (got < total) {
      const auto ns =
          std::chrono::duration_cast<std::chrono::nanoseconds>(deadline - Clock::now()).count();
      if (ns <= 0) return false;
      timespec ts{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
      pollfd p{fd_, POLLIN, 0};
      if (::ppoll(&p, 1, &ts, nullptr) <= 0) continue;
      const ssize_t n = ::recv(fd_, buffer_, sizeof buffer_, MSG_DONTWAIT);
      if (n <= 0) return false;
      for (size_t i = 0; i < static_cast<size_t>(n) && got + i < 8; ++i) head[got + i] = buffer_[i];
      got += static_cast<size_t>(n);
      if (got >= 8)
        total =
            8 + (size_t(head[4]) << 24 | size_t(head[5]) << 16 | size_t(head[6]) << 8 | head[7]);
    }
    return true;
  }

 private:
  void setOption(int name) {
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, name, &one, sizeof one);
  }

  int fd_;
  std::string frame_;
  std::chrono::milliseconds timeout_;
  unsigned char buffer_[1024];
};

// What the peer does with each frame it reads:
//   Rpc       (type 1) answers at once: in echo-id mode
//             {"id":<request id>,"jsonrpc":"2.0","result":...} padded to
//             reply_size, in raw mode reply_size bytes;
//   RtdeEcho  (type 0) writes the frame back unchanged;
//   RtdeSink  (type 0) reads it and answers nothing.
enum class PeerMode { Rpc, RtdeEcho, RtdeSink };

class Peer {
 public:
  Peer(size_t reply_size, bool raw, PeerMode mode = PeerMode::Rpc)
      : reply_size_(reply_size), raw_(raw), mode_(mode) {
    lfd_ = listenLoopback(port_);
    thread_ = std::thread([this] { serve(); });
  }
  ~Peer() {
    ::shutdown(lfd_, SHUT_RDWR);
    thread_.join();
    ::close(lfd_);
  }
  int port() const { return port_; }

 private:
  void serve() {
    int fd = ::accept(lfd_, nullptr, nullptr);
    if (fd < 0) return;
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    if (mode_ == PeerMode::Rpc) {
      serveRpc(fd);
    } else {
      serveRtde(fd);
    }
    ::close(fd);
  }

  void serveRpc(int fd) {
    std::vector<char> payload;
    char head[8];
    while (readExactly(fd, head, 8)) {
      uint32_t n;
      std::memcpy(&n, head + 4, 4);
      payload.resize(ntohl(n));
      if (!readExactly(fd, payload.data(), payload.size())) break;
      std::string reply;
      if (raw_) {
        reply.assign(reply_size_, 'r');
      } else {
        // Our requests begin {"id":"<18 chars>", ...
        std::string id(payload.data() + 7, 18);
        std::string body = R"({"id":")" + id + R"(","jsonrpc":"2.0","result":6,"pad":")";
        size_t pad = reply_size_ > body.size() + 2 + 8 ? reply_size_ - body.size() - 2 - 8 : 0;
        reply = frameOf(body + std::string(pad, 'p') + "\"}");
      }
      if (::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) < 0) break;
    }
  }

  // The real-time server's side: the connection table first, then frames.
  void serveRtde(int fd) {
    const std::string table = R"({"protocol":"rtde","version":1,"input":{"a":0},"output":{"a":0}})"
                              "\n\n";
    ::send(fd, table.data(), table.size(), MSG_NOSIGNAL);
    std::vector<char> frame;
    while (true) {
      frame.resize(6);
      if (!readExactly(fd, frame.data(), 6)) break;
      const size_t n =
          (static_cast<unsigned char>(frame[4]) << 8) | static_cast<unsigned char>(frame[5]);
      frame.resize(6 + n);
      if (!readExactly(fd, frame.data() + 6, n)) break;
      if (mode_ == PeerMode::RtdeEcho && ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) < 0)
        break;
    }
  }

  size_t reply_size_;
  bool raw_;
  PeerMode mode_;
  int lfd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

// The loopback floor of one frame: over its own connection to a Peer in
// echo-id mode (started on the peer core), one send of the frame and
// blocking reads of the whole reply, optionally with the four socket options
// a request sets around its write. No framing, JSON or copying beyond that.
class RawPingPong {
 public:
  explicit RawPingPong(std::string frame, bool options = false)
      : options_(options),
        frame_(std::move(frame)),
        peer_(onPeerCore([] { return std::make_unique<Peer>(0, false); })) {
    fd_ = connectLoopback(peer_->port());
    // The reply's size: ask once.
    ::send(fd_, frame_.data(), frame_.size(), MSG_NOSIGNAL);
    char head[8];
    readExactly(fd_, head, 8);
    reply_.resize(8 + (size_t(static_cast<unsigned char>(head[4])) << 24 |
                       size_t(static_cast<unsigned char>(head[5])) << 16 |
                       size_t(static_cast<unsigned char>(head[6])) << 8 |
                       static_cast<unsigned char>(head[7])));
    readExactly(fd_, &reply_[8], reply_.size() - 8);
  }
  ~RawPingPong() { ::close(fd_); }
  RawPingPong(const RawPingPong&) = delete;
  RawPingPong& operator=(const RawPingPong&) = delete;

  void call() {
    if (options_) {
      setOptions();
    }
    ::send(fd_, frame_.data(), frame_.size(), MSG_NOSIGNAL);
    if (options_) {
      setOptions();
    }
    readExactly(fd_, &reply_[0], reply_.size());
  }

 private:
  void setOptions() {
    int one = 1;
    ::setsockopt(fd_, IPPROTO_TCP, TCP_QUICKACK, &one, sizeof one);
    ::setsockopt(fd_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  }

  bool options_;
  std::string frame_;
  std::string reply_;
  std::unique_ptr<Peer> peer_;
  int fd_ = -1;
};

inline void reportLatency(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

inline const std::string kRequest =
    R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","method":"SystemInfo.getInterfaceVersionCode"})";

inline void BM_RawPingPong(benchmark::State& state) {
  pinThisThread(CorePlan::get().client);
  RawPingPong raw(frameOf(kRequest));
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    raw.call();
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
}
}  // namespace zudiro_bench
