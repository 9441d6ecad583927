// The script channel's event batches.
//   BM_CopyFloor          copies 1 MiB into 10 000 strings: the least a cutter
//                         that hands out owned texts must do
//   BM_SplitEventBatch    cuts a 1 MiB batch of 10 000 events
//   BM_RawTransferFloor   64 MiB through loopback into one string, raw sockets
//   BM_LargeBatchDelivery one 64 MiB batch from a loopback peer to the error
//                         callback: /0 a single event whose data is one
//                         string (the worst case: the JSON library's lexer
//                         keeps two growing copies of that one token), /1
//                         about 600 000 events of 100 bytes
// BM_LargeBatchDelivery's counters: time_ratio (its time over the transfer
// floor's, both measured in this run) and peak_ratio (the most heap held at
// once above the level before, over the batch size, counted by this
// program's operator new; the batch itself is 1.0).
#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <future>
#include <new>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "src/connector_script_tcp/event_batch.h"
#include "src/connector_script_tcp/script_client.h"
#include "tests/support/loopback_peer.h"

namespace {
std::atomic<long long> g_live{0};
std::atomic<long long> g_peak{0};

void noteLive(long long delta) {
  const long long now = g_live.fetch_add(delta, std::memory_order_relaxed) + delta;
  long long peak = g_peak.load(std::memory_order_relaxed);
  while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
  }
}
}  // namespace

// GCC pairs the replaced operators with malloc/free inside inlined library
// code and warns falsely.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t n) {
  void* p = std::malloc(n ? n : 1);
  if (p == nullptr) throw std::bad_alloc();
  noteLive(static_cast<long long>(::malloc_usable_size(p)));
  return p;
}
void operator delete(void* p) noexcept {
  if (p == nullptr) return;
  noteLive(-static_cast<long long>(::malloc_usable_size(p)));
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept { operator delete(p); }

namespace {

using Clock = std::chrono::steady_clock;
using zudiro_test::LoopbackPeer;

constexpr int kEvents = 10000;
constexpr std::size_t kMiB = std::size_t(1) << 20;
constexpr std::size_t kLargeBatch = 64 * kMiB;
constexpr std::size_t kEventBytes = 100;  // with its line feed
const std::string kEnd = "\r\n\r\n";

std::string batch() {
  std::string out;
  for (int i = 0; i < kEvents; ++i) {
    if (i > 0) out += "\n";
    std::string event = R"({"event":"updateVariable","name":"v)" + std::to_string(i) +
                        R"(","type":"string","value":"} {)";
    event.append(104 - event.size() - 3, 'x');
    out += event + "\"}";
  }
  return out + kEnd;
}

void BM_CopyFloor(benchmark::State& state) {
  const std::string text = batch();
  const std::size_t piece = text.size() / kEvents;
  for (auto _ : state) {
    for (int i = 0; i < kEvents; ++i) {
      std::string copy = text.substr(i * piece, piece);
      benchmark::DoNotOptimize(copy.data());
    }
  }
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_CopyFloor)->Unit(benchmark::kMicrosecond);

void BM_SplitEventBatch(benchmark::State& state) {
  const std::string text = batch();
  int count = 0;
  for (auto _ : state) {
    count = 0;
    kesh::vorn_sdk::splitEventBatch(text, [&count](std::string event) {
      benchmark::DoNotOptimize(event.data());
      ++count;
    });
  }
  if (count != kEvents) state.SkipWithError("events lost");
  state.SetBytesProcessed(state.iterations() * text.size());
  state.SetItemsProcessed(state.iterations() * kEvents);
}
BENCHMARK(BM_SplitEventBatch)->Unit(benchmark::kMicrosecond);

// The large batch as the peer writes it, in 1 MiB writes. One string: the
// head of one error event, its data string and the tail. Many events: error
// events of 100 bytes (with their line feed), padded with white space.
std::vector<LoopbackPeer::Step> largeBatchSteps(bool many = false) {
  if (many) {
    std::string event = R"({"event":"error","data":")";
    event += std::string(kEventBytes - event.size() - 3, 'x') + "\"}\n";
    std::string block;
    while (block.size() + event.size() <= kMiB) block += event;
    block.append(kMiB - block.size(), ' ');
    return {LoopbackPeer::repeat(block, kLargeBatch / kMiB - 1),
            LoopbackPeer::write(block.substr(0, kMiB - kEnd.size()) + kEnd)};
  }
  const std::string head = R"({"event":"error","data":")";
  const std::string tail = "\"}" + kEnd;
  const std::size_t body = kLargeBatch - head.size() - tail.size();
  return {LoopbackPeer::write(head), LoopbackPeer::repeat(std::string(kMiB, 'x'), body / kMiB),
          LoopbackPeer::write(std::string(body % kMiB, 'x') + tail)};
}

double g_floor_seconds = 0;

void BM_RawTransferFloor(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    LoopbackPeer peer(largeBatchSteps());
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<std::uint16_t>(peer.port()));
    const auto start = Clock::now();
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
      state.SkipWithError("connect");
      break;
    }
    std::string text;
    char buf[65536];
    while (text.size() < kLargeBatch) {
      const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
      if (n <= 0) break;
      text.append(buf, static_cast<std::size_t>(n));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    ::close(fd);
    if (text.size() != kLargeBatch) state.SkipWithError("short transfer");
    state.SetIterationTime(seconds);
    total += seconds;
  }
  g_floor_seconds = total / static_cast<double>(state.iterations());
  state.SetBytesProcessed(state.iterations() * kLargeBatch);
}
BENCHMARK(BM_RawTransferFloor)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LargeBatchDelivery(benchmark::State& state) {
  const bool many = state.range(0) == 1;
  double total = 0;
  double peak_ratio = 0;
  kesh::vorn_sdk::ScriptClient client;
  client.setLogHandler([](int, const char*, int, const std::string&) {});
  std::promise<std::size_t>* delivered = nullptr;
  std::size_t events = 0;
  // Many events: the last one ends the batch.
  const std::size_t expected = many ? (kMiB / kEventBytes) * (kLargeBatch / kMiB) : 1;
  client.subscribeScriptError([&](const std::string& data) {
    if (++events == expected) delivered->set_value(data.size());
  });
  for (auto _ : state) {
    std::promise<std::size_t> got;
    delivered = &got;
    events = 0;
    LoopbackPeer peer(largeBatchSteps(many));
    const long long before = g_live.load();
    g_peak = before;
    const auto start = Clock::now();
    if (client.connect("127.0.0.1", peer.port()) != 0 || client.login("u", "p") != 0) {
      state.SkipWithError("connect");
      break;
    }
    const std::size_t size = got.get_future().get();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    client.disconnect();
    // The data text: the string with its quotes, without the event around it.
    if (!many &&
        size != kLargeBatch - std::string(R"({"event":"error","data":})").size() - kEnd.size())
      state.SkipWithError("wrong data");
    state.SetIterationTime(seconds);
    total += seconds;
    peak_ratio = std::max(peak_ratio, double(g_peak.load() - before) / double(kLargeBatch));
  }
  state.SetBytesProcessed(state.iterations() * kLargeBatch);
  state.counters["peak_ratio"] = peak_ratio;
  if (g_floor_seconds > 0)
    state.counters["time_ratio"] =
        total / static_cast<double>(state.iterations()) / g_floor_seconds;
}
BENCHMARK(BM_LargeBatchDelivery)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
