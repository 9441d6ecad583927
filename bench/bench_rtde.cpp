// The real-time client's costs, read against the loopback floor of the same
// run:
//   BM_RawPingPong        request/reply of one frame over raw sockets
//   BM_RtdeDecodeDispatch decode and dispatch of the robot-service topic packet
//                         ([c] + nine arrays of six doubles) to a subscriber
//                         that reads every value; allocs_per_packet counts the
//                         heap allocations per packet (a counting allocator)
//   BM_RtdePublish        publish until the write completed
//   BM_RtdeEcho           publish, the peer echoes the frame, the subscriber
//                         gets it: a round trip through the receive path
//   BM_RtdeCopyFloor      the floor of BM_RtdeDecodeDispatch: a copy of the
//                         same payload bytes (items/s: packets per second
//                         on one core, for both)
//   BM_StreamFloor        a peer streams the nine-array topic as fast as a raw
//                         client receives it (1 KiB reads, copied out)
//   BM_RtdeStream         the same stream to a subscriber that reads every
//                         value; packets_per_cpu_s for both counts the
//                         receiving thread's CPU time
//   BM_LoopFloor          a peer streams a six-double topic at 1 kHz to a raw
//                         client that writes each frame back (the same frame
//                         sizes as the loop): the floor of the next one
//   BM_RtdeClosedLoop     the same peer and rate; a subscriber reads the six
//                         values and publishes six doubles back from its
//                         callback. loop_ratio = commands / packets;
//                         timeouts = "RTDE send TIMEOUT" records; p50/p99
//                         from the peer's write of a packet to its read of
//                         the answering command
// Latency counters (p50_us, p99_us) are per-iteration wall times, except for
// the loops, where they are per packet.
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>
#include <thread>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "bench/loopback_floor.h"
#include "bench/rtde_loop.h"
#include "src/connector_rtde_tcp/connector_rtde_tcp.h"
#include "src/connector_rtde_tcp/rtde_client.h"

namespace {
std::atomic<long> g_allocations{0};
}

// GCC pairs the replaced operators with malloc/free inside inlined library
// code and warns falsely.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

using namespace zudiro_bench;
using kesh::vorn_sdk::InputParser;
using kesh::vorn_sdk::OutputBuilder;
using kesh::vorn_sdk::RtdeClient;
using nlohmann::json;

void noLog(int, const char*, int, const std::string&) {}

BENCHMARK(BM_RawPingPong)->UseRealTime();

void BM_RtdeDecodeDispatch(benchmark::State& state) {
  json packet = json::array({0});
  for (int i = 0; i < 9; ++i) packet.push_back({0.1 * i, 0.2, 0.3, 0.4, 0.5, 1.0 / 3});
  const std::vector<std::uint8_t> payload = json::to_cbor(packet);
  auto tcp = std::make_shared<kesh::vorn_sdk::rtde::AsioTcp>();
  tcp->setLogHandler(noLog);
  double sum = 0;
  tcp->subscribe(0, [&](InputParser& p) {
    for (int i = 0; i < 9; ++i) sum += p.popVectorDouble()[0];
  });
  const char* data = reinterpret_cast<const char*>(payload.data());
  for (int i = 0; i < 100; ++i) tcp->handlePackage(data, payload.size());  // warm-up
  const long before = g_allocations.load();
  for (auto _ : state) {
    if (tcp->handlePackage(data, payload.size()) != 0) state.SkipWithError("not delivered");
  }
  const long allocations = g_allocations.load() - before;
  benchmark::DoNotOptimize(sum);
  state.SetItemsProcessed(state.iterations());
  state.counters["allocs_per_packet"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
  // The subscriber's own nine reads return nine vectors.
  state.counters["reader_allocs"] = 9;
  tcp->shutdown();
}
BENCHMARK(BM_RtdeDecodeDispatch);

void BM_RtdeCopyFloor(benchmark::State& state) {
  json packet = json::array({0});
  for (int i = 0; i < 9; ++i) packet.push_back({0.1 * i, 0.2, 0.3, 0.4, 0.5, 1.0 / 3});
  const std::vector<std::uint8_t> payload = json::to_cbor(packet);
  std::vector<std::uint8_t> copy(payload.size());
  for (auto _ : state) {
    benchmark::DoNotOptimize(payload.data());
    std::copy(payload.begin(), payload.end(), copy.begin());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
  state.counters["payload_bytes"] = static_cast<double>(payload.size());
}
BENCHMARK(BM_RtdeCopyFloor);

// The nine-array packet of BM_RtdeDecodeDispatch in a type-0 frame.
std::string nineArrayFrame() {
  json packet = json::array({0});
  for (int i = 0; i < 9; ++i) packet.push_back({0.1 * i, 0.2, 0.3, 0.4, 0.5, 1.0 / 3});
  const std::vector<std::uint8_t> cbor = json::to_cbor(packet);
  std::string f = "SOF";
  f += '\0';
  f += static_cast<char>(cbor.size() >> 8);
  f += static_cast<char>(cbor.size() & 0xFF);
  return f + std::string(cbor.begin(), cbor.end());
}

double threadCpuSeconds() {
  timespec t{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

constexpr long kStreamPackets = 200000;

// The floor of BM_RtdeStream: a raw client that only receives the same
// stream, 1 KiB to a read, and copies it out. packets_per_cpu_s counts the
// receiving thread's CPU time.
void BM_StreamFloor(benchmark::State& state) {
  const std::string frame = nineArrayFrame();
  for (auto _ : state) {
    LoopPeer peer(false);
    std::thread run([&] { peer.stream(frame, kStreamPackets); });
    const int fd = connectLoopback(peer.port());
    char buffer[1024];
    std::vector<char> copy(sizeof buffer);
    std::size_t total = 0;
    const double cpu0 = threadCpuSeconds();
    for (;;) {
      const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      std::memcpy(copy.data(), buffer, static_cast<std::size_t>(n));
      benchmark::ClobberMemory();
      total += static_cast<std::size_t>(n);
    }
    const double cpu = threadCpuSeconds() - cpu0;
    ::close(fd);
    run.join();
    const double packets = static_cast<double>(total) / static_cast<double>(frame.size());
    state.counters["packets"] = packets;
    state.counters["packets_per_cpu_s"] = cpu > 0 ? packets / cpu : 0;
  }
}
BENCHMARK(BM_StreamFloor)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A loopback peer streams the nine-array topic as fast as the client takes
// it; the subscriber reads every value. packets_per_cpu_s: packets decoded
// per CPU-second of the "rtde" thread, which reads, decodes and dispatches.
void BM_RtdeStream(benchmark::State& state) {
  const std::string frame = nineArrayFrame();
  for (auto _ : state) {
    LoopPeer peer(true);
    std::thread run([&] { peer.stream(frame, kStreamPackets); });
    RtdeClient client;
    client.setLogHandler(noLog);
    client.connect("127.0.0.1", peer.port());
    long received = 0;
    double cpu0 = 0, cpu1 = 0, sum = 0;
    std::mutex mu;
    std::condition_variable cv;
    client.subscribe(0, [&](InputParser& p) {
      for (int i = 0; i < 9; ++i) sum += p.popVectorDouble()[0];
      if (received == 0) cpu0 = threadCpuSeconds();
      if (++received == kStreamPackets) {
        cpu1 = threadCpuSeconds();
        std::lock_guard<std::mutex> lk(mu);
        cv.notify_one();
      }
    });
    client.login("", "");
    client.publish(9, [](OutputBuilder&) {});  // logged in: the stream may start
    {
      std::unique_lock<std::mutex> lk(mu);
      if (!cv.wait_for(lk, std::chrono::seconds(60), [&] { return cpu1 > 0; }))
        state.SkipWithError("stream incomplete");
    }
    run.join();
    client.disconnect();
    benchmark::DoNotOptimize(sum);
    const double cpu = cpu1 - cpu0;
    state.counters["packets"] = static_cast<double>(received);
    state.counters["packets_per_cpu_s"] = cpu > 0 ? static_cast<double>(received - 1) / cpu : 0;
  }
}
BENCHMARK(BM_RtdeStream)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A client polling a loopback peer, its records dropped.
void loginTo(RtdeClient& client, const Peer& peer) {
  client.setLogHandler(noLog);
  client.connect("127.0.0.1", peer.port());
  client.login("", "");
}

const std::vector<double> kJoints{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};

void BM_RtdePublish(benchmark::State& state) {
  Peer peer(0, false, PeerMode::RtdeSink);
  RtdeClient client;
  loginTo(client, peer);
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    if (client.publish(3, [&](OutputBuilder& b) { b.push(kJoints); }) != 0)
      state.SkipWithError("publish");
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
}
BENCHMARK(BM_RtdePublish)->UseRealTime();

void BM_RtdeEcho(benchmark::State& state) {
  Peer peer(0, false, PeerMode::RtdeEcho);
  RtdeClient client;
  loginTo(client, peer);
  // The waiter blocks, as the raw floor's reader does, rather than spinning
  // against the threads it waits for.
  std::mutex mu;
  std::condition_variable cv;
  int received = 0;
  client.subscribe(3, [&](InputParser& p) {
    benchmark::DoNotOptimize(p.popVectorDouble());
    std::lock_guard<std::mutex> lk(mu);
    ++received;
    cv.notify_one();
  });
  std::vector<double> us;
  int sent = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    client.publish(3, [&](OutputBuilder& b) { b.push(kJoints); });
    ++sent;
    std::unique_lock<std::mutex> lk(mu);
    if (!cv.wait_for(lk, std::chrono::seconds(1), [&] { return received >= sent; })) {
      state.SkipWithError("no echo");
      break;
    }
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
}
BENCHMARK(BM_RtdeEcho)->UseRealTime();

constexpr int kLoopHz = 1000;
constexpr long kLoopPackets = 3000;

void reportLoop(benchmark::State& state, LoopResult r) {
  state.counters["loop_ratio"] =
      r.sent ? static_cast<double>(r.answered) / static_cast<double>(r.sent) : 0;
  state.counters["commands_per_s"] =
      r.seconds > 0 ? static_cast<double>(r.answered) / r.seconds : 0;
  state.counters["p50_us"] = r.percentile(0.50);
  state.counters["p99_us"] = r.percentile(0.99);
}

void BM_LoopFloor(benchmark::State& state) {
  for (auto _ : state) {
    LoopPeer peer(false);
    LoopResult r;
    std::thread run([&] { r = peer.run(kLoopHz, kLoopPackets); });
    {
      RawEcho echo(peer.port());
      run.join();
    }
    reportLoop(state, std::move(r));
  }
}
BENCHMARK(BM_LoopFloor)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RtdeClosedLoop(benchmark::State& state) {
  for (auto _ : state) {
    LoopPeer peer(true);
    LoopResult r;
    std::thread run([&] { r = peer.run(kLoopHz, kLoopPackets); });
    std::atomic<int> timeouts{0};
    RtdeClient client;
    client.setLogHandler([&](int, const char*, int, const std::string& m) {
      if (m == "RTDE send TIMEOUT") ++timeouts;
    });
    client.connect("127.0.0.1", peer.port());
    client.subscribe(2, [&](InputParser& p) {
      double v[6];
      for (double& x : v) x = p.popDouble();
      client.publish(1, [&](OutputBuilder& b) {
        for (double x : v) b.push(x);
      });
    });
    client.login("", "");
    client.publish(9, [](OutputBuilder&) {});  // logged in: the stream may start
    run.join();
    client.disconnect();
    reportLoop(state, std::move(r));
    state.counters["timeouts"] = static_cast<double>(timeouts.load());
  }
}
BENCHMARK(BM_RtdeClosedLoop)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
