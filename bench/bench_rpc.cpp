// Cost of one remote call, read against the loopback floor of the same run.
//
// Network cases, each for two request shapes (/0: a no-parameter int call,
// /1: five named parameters with six doubles):
//   BM_RawPingPong            the same frames over a raw socket: the floor
//   BM_RawPingPongOptions     the floor plus the four socket options that
//                             every request sets (quick ack and no-delay,
//                             before the write and before the read)
//   BM_HandWritten            a hand-written asio + nlohmann client: one
//                             write, blocking reads, no timer
//   BM_RemoteCall             remoteCall through JsonRpcClient and ConnectorAsio
//   BM_ConnectorSend          the transport alone
// Every network case runs in rotating rounds with the floor of its shape: one
// call of the case, one raw ping-pong, and so on. Counters: p50_us, p99_us
// (the case), ratio_p50, ratio_p99 (to the floor's p50 and p99 of the same
// rounds), allocs (heap allocations per call of the case, counted by this
// program's operator new).
//
// Local cases: BM_StubInMemory (a call's JSON work over a canned connector),
// BM_GenerateRequestId, BM_LargeReply (a 4 MiB reply through the transport,
// about 4096 reads of 1024 bytes).
//
// For system-call counts set ZUDIRO_BENCH_CALLS=N: the network cases then run
// exactly N calls each and skip the floor rounds, so
//   ZUDIRO_BENCH_CALLS=20000 strace -ff -o /tmp/st bench_rpc --benchmark_filter=RemoteCall/0
// leaves the calling thread's calls in one file. Pin with taskset -c 2,3.
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <asio/connect.hpp>
#include <asio/io_context.hpp>
#include <asio/ip/tcp.hpp>
#include <asio/read.hpp>
#include <asio/write.hpp>
#include <nlohmann/json.hpp>

#include "jsonrpc_client/api_impl.h"
#include "src/connector_asio/connector_asio.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"
#include "tests/support/sim_process.h"

// Counting allocator: every heap allocation of this process goes through here
// (malloc and free underneath, on both sides).
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
// Counted per thread: the peer's thread allocates for its answers meanwhile.
namespace {
thread_local long t_allocations = 0;
}  // namespace

void* operator new(std::size_t n) {
  ++t_allocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using zudiro_test::LoopbackPeer;
using zudiro_test::typeOneFrame;

// The two request shapes.
struct Shape {
  const char* method;
  jsonrpccxx::named_parameter params;
};
const Shape& shape(int which) {
  static const Shape kShapes[] = {
      {"SystemInfo.getInterfaceVersionCode", {}},
      {"rob1.MotionControl.moveLine",
       {{"pose", std::vector<double>{0.4123, -0.1271, 0.3305, 3.1416, 0.0012, -1.5708}},
        {"a", 1.2},
        {"v", 0.25},
        {"blend_radius", 0.0},
        {"duration", 0.0}}}};
  return kShapes[which];
}

// A request text of the shape, as the JSON-RPC client writes it.
std::string requestText(int which, const std::string& id) {
  json request = {{"id", id}, {"jsonrpc", "2.0"}, {"method", shape(which).method}};
  if (!shape(which).params.empty()) request["params"] = shape(which).params;
  return request.dump();
}

// The controller's answer: {"id":<the request's id>,"jsonrpc":"2.0","result":0}.
std::string replyFrame(const std::string& payload) {
  json request = json::parse(payload);
  return typeOneFrame(json{{"id", request["id"]}, {"jsonrpc", "2.0"}, {"result", 0}}.dump());
}

// A connected, logged-in transport and a client over it.
struct Remote {
  LoopbackPeer peer{{LoopbackPeer::serve(replyFrame)}};
  std::shared_ptr<kesh::vorn_sdk::ConnectorAsio> conn =
      std::make_shared<kesh::vorn_sdk::ConnectorAsio>();
  kesh::jsonrpc_client::ClientPtr client =
      std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  Remote() {
    conn->setLogHandler([](int, const char*, int, const std::string&) {});
    conn->connect("127.0.0.1", peer.port());
    conn->login("", "");
    conn->setRequestTimeout(1000);
  }
};

int rawConnect(int port) {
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

bool recvExactly(int fd, char* buf, size_t n) {
  size_t got = 0;
  while (got < n) {
    ssize_t r = ::recv(fd, buf + got, n - got, 0);
    if (r <= 0) return false;
    got += static_cast<size_t>(r);
  }
  return true;
}

void setOption(int fd, int name) {
  int one = 1;
  ::setsockopt(fd, IPPROTO_TCP, name, &one, sizeof one);
}

// Raw ping-pong of fixed frames of the shape's sizes, optionally with the
// four options of a request.
class RawPingPong {
 public:
  RawPingPong(int which, bool options) : options_(options) {
    const std::string id = "abcdefgh-ijkl-mnop";
    frame_ = typeOneFrame(requestText(which, id));
    const std::string reply = replyFrame(requestText(which, id));
    reply_.resize(reply.size());
    peer_ = std::make_unique<LoopbackPeer>(std::vector<LoopbackPeer::Step>{
        LoopbackPeer::serve([reply](const std::string&) { return reply; })});
    fd_ = rawConnect(peer_->port());
  }
  ~RawPingPong() { ::close(fd_); }
  void call() {
    if (options_) {
      setOption(fd_, TCP_QUICKACK);
      setOption(fd_, TCP_NODELAY);
    }
    ::send(fd_, frame_.data(), frame_.size(), MSG_NOSIGNAL);
    if (options_) {
      setOption(fd_, TCP_QUICKACK);
      setOption(fd_, TCP_NODELAY);
    }
    recvExactly(fd_, &reply_[0], reply_.size());
  }

 private:
  bool options_;
  std::string frame_;
  std::string reply_;
  std::unique_ptr<LoopbackPeer> peer_;
  int fd_ = -1;
};

// What a careful user would write by hand with asio and nlohmann: one
// write, blocking reads of the header and the payload, no timer.
class HandWritten {
 public:
  explicit HandWritten(int which) : which_(which), socket_(io_) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(peer_.port())});
    socket_.set_option(asio::ip::tcp::no_delay(true));
  }
  int call() {
    json request = {{"id", kesh::jsonrpc_client::generateRequestId()},
                    {"jsonrpc", "2.0"},
                    {"method", shape(which_).method}};
    if (!shape(which_).params.empty()) request["params"] = shape(which_).params;
    const std::string text = request.dump();
    unsigned char head[8] = {'S',
                             'O',
                             'F',
                             1,
                             static_cast<unsigned char>(text.size() >> 24),
                             static_cast<unsigned char>(text.size() >> 16),
                             static_cast<unsigned char>(text.size() >> 8),
                             static_cast<unsigned char>(text.size())};
    asio::write(socket_, std::vector<asio::const_buffer>{asio::buffer(head), asio::buffer(text)});
    asio::read(socket_, asio::buffer(head));
    payload_.resize(size_t(head[4]) << 24 | size_t(head[5]) << 16 | size_t(head[6]) << 8 | head[7]);
    asio::read(socket_, asio::buffer(&payload_[0], payload_.size()));
    return json::parse(payload_).at("result").get<int>();
  }

 private:
  int which_;
  LoopbackPeer peer_{{LoopbackPeer::serve(replyFrame)}};
  asio::io_context io_;
  asio::ip::tcp::socket socket_;
  std::string payload_;
};

long fixedCalls() {
  const char* n = std::getenv("ZUDIRO_BENCH_CALLS");
  return n ? std::atol(n) : 0;
}

double percentile(std::vector<double>& us, double q) {
  std::sort(us.begin(), us.end());
  return us[std::min(us.size() - 1, static_cast<size_t>(us.size() * q))];
}

// Runs `call` in rotating rounds with the floor of `which`; reports the
// case's latency, its ratio to the floor and its allocations per call.
void runRounds(benchmark::State& state, int which, const std::function<void()>& call) {
  const bool with_floor = fixedCalls() == 0;
  std::unique_ptr<RawPingPong> floor;
  if (with_floor) floor = std::make_unique<RawPingPong>(which, false);
  for (int i = 0; i < 200; ++i) call();  // warm-up: buffers, caches, the peer's thread
  std::vector<double> us, floor_us;
  us.reserve(1 << 20);
  floor_us.reserve(1 << 20);
  long allocations = 0;
  for (auto _ : state) {
    const long a0 = t_allocations;
    const auto t0 = Clock::now();
    call();
    const auto t1 = Clock::now();
    allocations += t_allocations - a0;
    us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
    if (floor) {
      const auto f0 = Clock::now();
      floor->call();
      floor_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - f0).count());
    }
  }
  if (us.empty()) return;
  state.counters["allocs"] = static_cast<double>(allocations) / us.size();
  const double p50 = percentile(us, 0.5), p99 = percentile(us, 0.99);
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  if (!floor_us.empty()) {
    state.counters["ratio_p50"] = p50 / percentile(floor_us, 0.5);
    state.counters["ratio_p99"] = p99 / percentile(floor_us, 0.99);
  }
}

void BM_RawPingPong(benchmark::State& state) {
  RawPingPong raw(static_cast<int>(state.range(0)), false);
  runRounds(state, static_cast<int>(state.range(0)), [&] { raw.call(); });
}

void BM_RawPingPongOptions(benchmark::State& state) {
  RawPingPong raw(static_cast<int>(state.range(0)), true);
  runRounds(state, static_cast<int>(state.range(0)), [&] { raw.call(); });
}

void BM_HandWritten(benchmark::State& state) {
  HandWritten client(static_cast<int>(state.range(0)));
  runRounds(state, static_cast<int>(state.range(0)),
            [&] { benchmark::DoNotOptimize(client.call()); });
}

void BM_RemoteCall(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Remote remote;
  // The stub's part: the interface prefix is in the block, the rest in the name.
  const std::string name = shape(which).method;
  const auto point = name.rfind('.');
  kesh::jsonrpc_client::ApiImpl block(remote.client, name.substr(0, point + 1));
  const std::string method = name.substr(point + 1);
  if (which == 0) {
    runRounds(state, which, [&] {
      benchmark::DoNotOptimize(kesh::jsonrpc_client::remoteCall<int>(&block, method.c_str()));
    });
  } else {
    const std::vector<double> pose = shape(1).params.at("pose");
    runRounds(state, which, [&] {
      benchmark::DoNotOptimize(kesh::jsonrpc_client::remoteCall<int>(&block, method.c_str(), [&] {
        return kesh::jsonrpc_client::Params{
            {"pose", pose}, {"a", 1.2}, {"v", 0.25}, {"blend_radius", 0.0}, {"duration", 0.0}};
      }));
    });
  }
}

void BM_ConnectorSend(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Remote remote;
  const std::string request = requestText(which, "abcdefgh-ijkl-mnop");
  runRounds(state, which, [&] { benchmark::DoNotOptimize(remote.conn->Send(request)); });
}

void networkCase(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
  if (fixedCalls() > 0) b->Iterations(fixedCalls());
}
BENCHMARK(BM_RawPingPong)->Apply(networkCase);
BENCHMARK(BM_RawPingPongOptions)->Apply(networkCase);
BENCHMARK(BM_HandWritten)->Apply(networkCase);
BENCHMARK(BM_RemoteCall)->Apply(networkCase);
BENCHMARK(BM_ConnectorSend)->Apply(networkCase);

void BM_StubInMemory(benchmark::State& state) {
  auto canned = std::make_shared<zudiro_test::CannedConnector>();
  canned->reply =
      R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":[0.1,0.2,0.3,0.4,0.5,0.6]})";
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(canned, jsonrpccxx::version::v2);
  kesh::jsonrpc_client::ApiImpl block(client, "rob1.MotionControl.");
  const std::vector<double> pose{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  for (auto _ : state) {
    canned->sent.clear();
    benchmark::DoNotOptimize(
        kesh::jsonrpc_client::remoteCall<std::vector<double>>(&block, "moveLine", [&] {
          return kesh::jsonrpc_client::Params{
              {"pose", pose}, {"a", 1.2}, {"v", 0.25}, {"blend_radius", 0.0}, {"duration", 0.0}};
        }));
  }
}
BENCHMARK(BM_StubInMemory);

void BM_GenerateRequestId(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kesh::jsonrpc_client::generateRequestId());
}
BENCHMARK(BM_GenerateRequestId);

// A reply of 4 MiB: about 4096 reads, each after the first with its
// "Read more ..." record, here to a handler that drops it.
void BM_LargeReply(benchmark::State& state) {
  const std::string request = requestText(0, "abcdefgh-ijkl-mnop");
  const std::string reply =
      typeOneFrame(R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":")" +
                   std::string(4u << 20, 'r') + "\"}");
  LoopbackPeer peer({LoopbackPeer::serve([&](const std::string&) { return reply; })});
  kesh::vorn_sdk::ConnectorAsio conn;
  conn.setLogHandler([](int, const char*, int, const std::string&) {});
  conn.connect("127.0.0.1", peer.port());
  conn.login("", "");
  conn.setRequestTimeout(5000);
  long allocations = 0;
  for (auto _ : state) {
    const long a0 = t_allocations;
    benchmark::DoNotOptimize(conn.Send(request));
    allocations += t_allocations - a0;
  }
  state.counters["allocs"] = static_cast<double>(allocations) / state.iterations();
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply.size()));
}
BENCHMARK(BM_LargeReply)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
