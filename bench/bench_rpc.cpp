// Cost of one remote call, read against the floors of the same run.
//
// Network cases, each for two request shapes (/0: a no-parameter int call,
// /1: five named parameters with six doubles), all against the same peer
// (bench/loopback_floor.h: it answers each frame at once, echoing the id):
//   BM_RawPingPong            the same frames over a raw socket, one send and
//                             blocking reads: the loopback floor
//   BM_RequestFloor           what a request must do to its socket and no
//                             more, on pre-built frames: quick ack and
//                             no-delay, sendmsg, quick ack and no-delay again,
//                             ppoll to the deadline, recv of at most 1024 bytes
//   BM_RawPingPongOptions     the loopback floor plus the four options
//   BM_HandWritten            a hand-written asio + nlohmann client: one
//                             write, blocking reads, no timer
//   BM_RemoteCall             remoteCall through JsonRpcClient and ConnectorAsio
//   BM_ConnectorSend          the transport alone
// Every network case runs in rotating rounds with both floors of its shape:
// one call of the case, one request floor, one raw ping-pong, and so on.
// Counters: p50_us, p99_us (the case); ratio_p50, ratio_p99 (to the request
// floor's p50 and p99 of the same rounds); raw_p50, raw_p99 (the same to the
// raw ping-pong); floor_p50_us, raw_p50_us; allocs (heap allocations per call
// of the case, counted by this program's operator new on the calling thread);
// cpu_us, floor_cpu_us and cpu_ratio: the calling thread's CPU time (user and
// system) per call of the case and of the request floor, each over a run of
// its own after the rounds, which a busy machine disturbs far less than the
// latencies.
//
// ZUDIRO_BENCH_CPUS="C,P" runs the calling thread on core C and the peers on
// core P; "C" puts both on one core (bench/loopback_floor.h).
//
// Reply size: BM_ReplySize/<KiB>/<0 transport alone | 1 remote call of a
// string result>, 16 KiB to 1 MiB; counter ns_per_byte.
//
// Local cases: BM_StubInMemory (a call's JSON work over a canned connector),
// BM_GenerateRequestId, BM_LargeReply (a 4 MiB reply through the transport).
//
// Fixed call counts, for system calls and instructions: ZUDIRO_BENCH_CALLS=N
// runs the network cases exactly N calls each without the floor rounds.
// Every measured call goes through countedCall, so
//   ZUDIRO_BENCH_CALLS=20000 valgrind --tool=callgrind --toggle-collect='countedCall*'
//       bench_rpc --benchmark_filter='BM_RemoteCall/0$'
// counts the calling thread's instructions of exactly N calls
// (bench/count_rpc_instructions.sh does this for each case).
#include <sys/socket.h>
#include <time.h>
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

#include "bench/loopback_floor.h"
#include "jsonrpc_client/api_impl.h"
#include "src/connector_asio/connector_asio.h"
#include "tests/support/loopback_peer.h"
#include "tests/support/rpc_support.h"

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

// Not inlined, so callgrind can count exactly the measured calls.
__attribute__((noinline)) void countedCall(const std::function<void()>& call) { call(); }

namespace {

using Clock = std::chrono::steady_clock;
using nlohmann::json;
using zudiro_bench::onPeerCore;
using zudiro_bench::Peer;
using zudiro_test::LoopbackPeer;

constexpr auto kTimeout = std::chrono::milliseconds(1000);

// The two request shapes.
struct Shape {
  const char* method;
  json params;  // an object, empty for none
};
const Shape& shape(int which) {
  static const Shape kShapes[] = {
      {"SystemInfo.getInterfaceVersionCode", json::object()},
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
const std::string kFixedId = "abcdefgh-ijkl-mnop";

// The peer every network case talks to: it answers each frame at once with
// {"id":<the request's id>,"jsonrpc":"2.0","result":6,"pad":""}.
std::unique_ptr<Peer> startPeer() {
  return onPeerCore([] { return std::make_unique<Peer>(0, false); });
}

// A connected, logged-in transport and a client over it.
struct Remote {
  std::unique_ptr<Peer> peer = startPeer();
  std::shared_ptr<kesh::vorn_sdk::ConnectorAsio> conn =
      std::make_shared<kesh::vorn_sdk::ConnectorAsio>();
  kesh::jsonrpc_client::ClientPtr client =
      std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  Remote() {
    conn->setLogHandler([](int, const char*, int, const std::string&) {});
    conn->connect("127.0.0.1", peer->port());
    conn->login("", "");
    conn->setRequestTimeout(static_cast<int>(kTimeout.count()));
  }
};

// The loopback floor of the shape's request.
std::unique_ptr<zudiro_bench::RawPingPong> rawPingPong(int which, bool options) {
  return std::make_unique<zudiro_bench::RawPingPong>(
      zudiro_bench::frameOf(requestText(which, kFixedId)), options);
}

// The request floor over its own connection to a peer.
class RequestFloorCase {
 public:
  explicit RequestFloorCase(int which)
      : fd_(zudiro_bench::connectLoopback(peer_->port())),
        floor_(fd_, zudiro_bench::frameOf(requestText(which, kFixedId)), kTimeout) {}
  ~RequestFloorCase() { ::close(fd_); }
  void call() { floor_.call(); }

 private:
  std::unique_ptr<Peer> peer_ = startPeer();
  int fd_;
  zudiro_bench::RequestFloor floor_;
};

// What a careful user would write by hand with asio and nlohmann: one
// write, blocking reads of the header and the payload, no timer.
class HandWritten {
 public:
  explicit HandWritten(int which) : which_(which), socket_(io_) {
    socket_.connect({asio::ip::make_address("127.0.0.1"), static_cast<uint16_t>(peer_->port())});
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
  std::unique_ptr<Peer> peer_ = startPeer();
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

double microseconds(Clock::time_point t0, Clock::time_point t1) {
  return std::chrono::duration<double, std::micro>(t1 - t0).count();
}

// The calling thread's CPU time per call of `call`, over `n` calls.
template <typename Call>
double cpuMicrosecondsPerCall(Call&& call, int n) {
  const auto now = [] {
    timespec ts;
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return ts.tv_sec * 1e6 + ts.tv_nsec * 1e-3;
  };
  const double t0 = now();
  for (int i = 0; i < n; ++i) call();
  return (now() - t0) / n;
}

// Runs `call` in rotating rounds with both floors of `which`; reports the
// case's latency, its ratios to the floors and its allocations per call.
void runRounds(benchmark::State& state, int which, const std::function<void()>& call) {
  zudiro_bench::pinThisThread(zudiro_bench::CorePlan::get().client);
  const bool with_floor = fixedCalls() == 0;
  std::unique_ptr<RequestFloorCase> floor;
  std::unique_ptr<zudiro_bench::RawPingPong> raw;
  if (with_floor) {
    floor = std::make_unique<RequestFloorCase>(which);
    raw = rawPingPong(which, false);
  }
  for (int i = 0; i < 200; ++i) call();  // warm-up: buffers, caches, the peer's thread
  std::vector<double> us, floor_us, raw_us;
  us.reserve(1 << 20);
  floor_us.reserve(1 << 20);
  raw_us.reserve(1 << 20);
  long allocations = 0;
  for (auto _ : state) {
    const long a0 = t_allocations;
    const auto t0 = Clock::now();
    countedCall(call);
    const auto t1 = Clock::now();
    allocations += t_allocations - a0;
    us.push_back(microseconds(t0, t1));
    if (floor) {
      const auto f0 = Clock::now();
      floor->call();
      const auto f1 = Clock::now();
      raw->call();
      const auto f2 = Clock::now();
      floor_us.push_back(microseconds(f0, f1));
      raw_us.push_back(microseconds(f1, f2));
    }
  }
  if (us.empty()) return;
  state.counters["allocs"] = static_cast<double>(allocations) / us.size();
  const double p50 = percentile(us, 0.5), p99 = percentile(us, 0.99);
  state.counters["p50_us"] = p50;
  state.counters["p99_us"] = p99;
  if (!floor_us.empty()) {
    const double f50 = percentile(floor_us, 0.5), f99 = percentile(floor_us, 0.99);
    const double r50 = percentile(raw_us, 0.5), r99 = percentile(raw_us, 0.99);
    state.counters["floor_p50_us"] = f50;
    state.counters["raw_p50_us"] = r50;
    state.counters["ratio_p50"] = p50 / f50;
    state.counters["ratio_p99"] = p99 / f99;
    state.counters["raw_p50"] = p50 / r50;
    state.counters["raw_p99"] = p99 / r99;
    const int n = static_cast<int>(std::min<std::size_t>(us.size(), 5000));
    const double cpu = cpuMicrosecondsPerCall(call, n);
    const double floor_cpu = cpuMicrosecondsPerCall([&] { floor->call(); }, n);
    state.counters["cpu_us"] = cpu;
    state.counters["floor_cpu_us"] = floor_cpu;
    state.counters["cpu_ratio"] = cpu / floor_cpu;
  }
}

void BM_RawPingPong(benchmark::State& state) {
  const auto raw = rawPingPong(static_cast<int>(state.range(0)), false);
  runRounds(state, static_cast<int>(state.range(0)), [&] { raw->call(); });
}

void BM_RequestFloor(benchmark::State& state) {
  RequestFloorCase floor(static_cast<int>(state.range(0)));
  runRounds(state, static_cast<int>(state.range(0)), [&] { floor.call(); });
}

void BM_RawPingPongOptions(benchmark::State& state) {
  const auto raw = rawPingPong(static_cast<int>(state.range(0)), true);
  runRounds(state, static_cast<int>(state.range(0)), [&] { raw->call(); });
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
    // As the moveLine stub writes it.
    const std::vector<double> pose = shape(1).params.at("pose");
    const double a = 1.2, v = 0.25, blend_radius = 0.0, duration = 0.0;
    runRounds(state, which, [&] {
      benchmark::DoNotOptimize(kesh::jsonrpc_client::remoteCall<int>(&block, method.c_str(), [&] {
        return kesh::jsonrpc_client::Params{{"pose", pose},
                                            {"a", a},
                                            {"v", v},
                                            {"blend_radius", blend_radius},
                                            {"duration", duration}};
      }));
    });
  }
}

void BM_ConnectorSend(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  Remote remote;
  const std::string request = requestText(which, kFixedId);
  runRounds(state, which, [&] { benchmark::DoNotOptimize(remote.conn->Send(request)); });
}

void networkCase(benchmark::internal::Benchmark* b) {
  b->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
  if (fixedCalls() > 0) b->Iterations(fixedCalls());
}
BENCHMARK(BM_RawPingPong)->Apply(networkCase);
BENCHMARK(BM_RequestFloor)->Apply(networkCase);
BENCHMARK(BM_RawPingPongOptions)->Apply(networkCase);
BENCHMARK(BM_HandWritten)->Apply(networkCase);
BENCHMARK(BM_RemoteCall)->Apply(networkCase);
BENCHMARK(BM_ConnectorSend)->Apply(networkCase);

// Replies of 16 KiB to 1 MiB: {"id":..,"jsonrpc":"2.0","result":"rrr..."},
// through the transport alone (/0) or a whole remote call returning the
// string (/1). The peer patches the request's id into a pre-built reply.
void BM_ReplySize(benchmark::State& state) {
  const std::size_t size = static_cast<std::size_t>(state.range(0)) << 10;
  const bool whole_call = state.range(1) == 1;
  const std::string head = R"({"id":")" + kFixedId + R"(","jsonrpc":"2.0","result":")";
  const std::string reply =
      zudiro_bench::frameOf(head + std::string(size - head.size() - 2, 'r') + "\"}");
  auto peer = onPeerCore([&] {
    return std::make_unique<LoopbackPeer>(
        std::vector<LoopbackPeer::Step>{LoopbackPeer::serve([&reply](const std::string& payload) {
          std::string answer = reply;
          std::memcpy(&answer[8 + 7], payload.data() + 7, 18);  // {"id":"<18>"
          return answer;
        })});
  });
  zudiro_bench::pinThisThread(zudiro_bench::CorePlan::get().client);
  auto conn = std::make_shared<kesh::vorn_sdk::ConnectorAsio>();
  conn->setLogHandler([](int, const char*, int, const std::string&) {});
  conn->connect("127.0.0.1", peer->port());
  conn->login("", "");
  conn->setRequestTimeout(5000);
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  kesh::jsonrpc_client::ApiImpl block(client, "SystemInfo.");
  const std::string request = requestText(0, kFixedId);
  std::function<void()> call;
  if (whole_call) {
    call = [&] {
      benchmark::DoNotOptimize(kesh::jsonrpc_client::remoteCall<std::string>(&block, "get"));
    };
  } else {
    call = [&] { benchmark::DoNotOptimize(conn->Send(request)); };
  }
  for (int i = 0; i < 3; ++i) call();
  long allocations = 0;
  for (auto _ : state) {
    const long a0 = t_allocations;
    countedCall(call);
    allocations += t_allocations - a0;
  }
  state.counters["allocs"] = static_cast<double>(allocations) / state.iterations();
  state.counters["ns_per_byte"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * size * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * size));
}
BENCHMARK(BM_ReplySize)
    ->ArgsProduct({{16, 64, 256, 1024}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond)
    ->Apply([](benchmark::internal::Benchmark* b) {
      if (fixedCalls() > 0) b->Iterations(fixedCalls());
    });

void BM_StubInMemory(benchmark::State& state) {
  auto canned = std::make_shared<zudiro_test::CannedConnector>();
  canned->reply =
      R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":[0.1,0.2,0.3,0.4,0.5,0.6]})";
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(canned, jsonrpccxx::version::v2);
  kesh::jsonrpc_client::ApiImpl block(client, "rob1.MotionControl.");
  const std::vector<double> pose{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  long allocations = 0;
  for (auto _ : state) {
    canned->sent.clear();
    const long a0 = t_allocations;
    benchmark::DoNotOptimize(
        kesh::jsonrpc_client::remoteCall<std::vector<double>>(&block, "moveLine", [&] {
          return kesh::jsonrpc_client::Params{
              {"pose", pose}, {"a", 1.2}, {"v", 0.25}, {"blend_radius", 0.0}, {"duration", 0.0}};
        }));
    allocations += t_allocations - a0;
  }
  state.counters["allocs"] = static_cast<double>(allocations) / state.iterations();
}
BENCHMARK(BM_StubInMemory);

void BM_GenerateRequestId(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kesh::jsonrpc_client::generateRequestId());
}
BENCHMARK(BM_GenerateRequestId);

// A reply of 4 MiB: about 4096 reads, each after the first with its
// "Read more ..." record, here to a handler that drops it.
void BM_LargeReply(benchmark::State& state) {
  const std::string request = requestText(0, kFixedId);
  const std::string reply =
      zudiro_bench::frameOf(R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":")" +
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
