// One no-parameter int call (SystemInfo.getInterfaceVersionCode) through the
// whole C++ road against an outside controller at 127.0.0.1:$ZUDIRO_BENCH_PORT.
// bench/bench_python.py starts the simulator, runs this beside the same call
// from Python and reads both against the raw loopback floor of that run.
// ZUDIRO_BENCH_CALLS=N makes exactly N calls (for instruction counts).
#include <cstdlib>
#include <memory>

#include <benchmark/benchmark.h>

#include "common_interface/system_info.h"
#include "src/rpc/rpc.h"

namespace {

void BM_SimCall(benchmark::State& state) {
  const char* port = std::getenv("ZUDIRO_BENCH_PORT");
  if (port == nullptr) {
    state.SkipWithError("ZUDIRO_BENCH_PORT not set (run bench/bench_python.py)");
    return;
  }
  kesh::vorn_sdk::RpcClient client;
  client.setRequestTimeout(5000);
  if (client.connect("127.0.0.1", std::atoi(port)) != 0 || client.login("u", "p") != 0) {
    state.SkipWithError("cannot connect");
    return;
  }
  auto info = client.getSystemInfo();
  for (auto _ : state) benchmark::DoNotOptimize(info->getInterfaceVersionCode());
}
BENCHMARK(BM_SimCall)->UseRealTime()->Apply([](benchmark::internal::Benchmark* b) {
  if (const char* n = std::getenv("ZUDIRO_BENCH_CALLS")) b->Iterations(std::atol(n));
});

}  // namespace
