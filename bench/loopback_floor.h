#pragma once

// The loopback floor that network benchmarks are read against: a peer on
// 127.0.0.1 and BM_RawPingPong, the request/reply of one frame over raw
// sockets. A benchmark binary that reports a network figure registers
// BM_RawPingPong too, so both come from the same run.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

namespace zudiro_bench {

using Clock = std::chrono::steady_clock;

inline bool readExactly(int fd, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(fd, buf + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

inline std::string frameOf(const std::string& payload) {
  std::string f = "SOF\x01";
  uint32_t n = htonl(static_cast<uint32_t>(payload.size()));
  f.append(reinterpret_cast<const char*>(&n), 4);
  return f + payload;
}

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
    lfd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ::bind(lfd_, reinterpret_cast<sockaddr*>(&a), len);
    ::listen(lfd_, 1);
    ::getsockname(lfd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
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

inline void reportLatency(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

inline const std::string kRequest =
    R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","method":"SystemInfo.getInterfaceVersionCode"})";
constexpr size_t kReplyFrame = 208;  // 200-byte payload

inline void BM_RawPingPong(benchmark::State& state) {
  Peer peer(kReplyFrame, true);
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(peer.port()));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
  const std::string frame = frameOf(kRequest);
  std::vector<char> buf(kReplyFrame);
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
    readExactly(fd, buf.data(), buf.size());
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
  ::close(fd);
}
}  // namespace zudiro_bench
