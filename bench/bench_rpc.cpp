// Cost of one remote call, read against the floor measured in the same run:
//   BM_RawPingPong     request/reply of the same frame sizes over raw sockets
//   BM_ConnectorSend   the transport alone (frame write, reads, timer)
//   BM_RemoteCall      a no-parameter int call through the whole stub path
//   BM_StubInMemory    the stub's local work (params, dump, parse, decode)
//   BM_GenerateRequestId
// Latency counters (p50_us, p99_us) are per-iteration wall times.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "jsonrpc_client/api_impl.h"
#include "src/connector_asio/connector_asio.h"

namespace {

using Clock = std::chrono::steady_clock;

bool readExactly(int fd, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(fd, buf + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

std::string frameOf(const std::string& payload) {
  std::string f = "SOF\x01";
  uint32_t n = htonl(static_cast<uint32_t>(payload.size()));
  f.append(reinterpret_cast<const char*>(&n), 4);
  return f + payload;
}

// A peer on loopback that answers every type-1 frame at once. In echo-id mode
// it answers {"id":<request id>,"jsonrpc":"2.0","result":...} padded to
// reply_size; in raw mode it writes reply_size bytes.
class Peer {
 public:
  Peer(size_t reply_size, bool raw) : reply_size_(reply_size), raw_(raw) {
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
    ::close(fd);
  }

  size_t reply_size_;
  bool raw_;
  int lfd_ = -1;
  int port_ = 0;
  std::thread thread_;
};

void reportLatency(benchmark::State& state, std::vector<double>& us) {
  if (us.empty()) return;
  std::sort(us.begin(), us.end());
  state.counters["p50_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[std::min(us.size() - 1, us.size() * 99 / 100)];
}

const std::string kRequest =
    R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","method":"SystemInfo.getInterfaceVersionCode"})";
constexpr size_t kReplyFrame = 208;  // 200-byte payload

void BM_RawPingPong(benchmark::State& state) {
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
BENCHMARK(BM_RawPingPong)->UseRealTime();

void BM_ConnectorSend(benchmark::State& state) {
  Peer peer(kReplyFrame, false);
  kesh::vorn_sdk::ConnectorAsio conn;
  conn.connect("127.0.0.1", peer.port());
  conn.login("", "");
  conn.setRequestTimeout(1000);
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(conn.Send(kRequest));
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
}
BENCHMARK(BM_ConnectorSend)->UseRealTime();

void BM_RemoteCall(benchmark::State& state) {
  Peer peer(kReplyFrame, false);
  auto conn = std::make_shared<kesh::vorn_sdk::ConnectorAsio>();
  conn->connect("127.0.0.1", peer.port());
  conn->login("", "");
  conn->setRequestTimeout(1000);
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  kesh::jsonrpc_client::ApiImpl block(client, "SystemInfo.");
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(
        kesh::jsonrpc_client::remoteCall<int>(&block, "getInterfaceVersionCode"));
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
}
BENCHMARK(BM_RemoteCall)->UseRealTime();

struct CannedConnector : jsonrpccxx::IClientConnector {
  std::string reply =
      R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":[0.1,0.2,0.3,0.4,0.5,0.6]})";
  std::string Send(const std::string& request) override {
    benchmark::DoNotOptimize(request.data());
    return reply;
  }
};

void BM_StubInMemory(benchmark::State& state) {
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(std::make_shared<CannedConnector>(),
                                                            jsonrpccxx::version::v2);
  kesh::jsonrpc_client::ApiImpl block(client, "rob1.MotionControl.");
  const std::vector<double> pose{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kesh::jsonrpc_client::remoteCall<std::vector<double>>(
        &block, "moveLine",
        {{"pose", pose}, {"a", 1.2}, {"v", 0.25}, {"blend_radius", 0.0}, {"duration", 0.0}}));
  }
}
BENCHMARK(BM_StubInMemory);

void BM_GenerateRequestId(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kesh::jsonrpc_client::generateRequestId());
}
BENCHMARK(BM_GenerateRequestId);

}  // namespace
