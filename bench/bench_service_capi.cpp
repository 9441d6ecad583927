// What the rs_ call boundary costs: a handle lookup in a full table of 32
// contexts and the guarded call of a service operation that asks nothing of
// the controller (rs_get_login_status), from one thread and from 8 at once.
// The last context is looked up, so each lookup walks the whole table.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"

namespace {

std::uint16_t lastOfFullTable() {
  static const std::uint16_t last = [] {
    std::uint16_t h = 0;
    for (int i = 0; i < 32; ++i) {
      if (rs_create_context(&h) != 0) std::abort();
    }
    return h;
  }();
  return last;
}

void BM_RsLookup(benchmark::State& state) {
  const std::uint16_t h = lastOfFullTable();
  for (auto _ : state) benchmark::DoNotOptimize(kesh::robot_service::rs_find_context(h));
}
BENCHMARK(BM_RsLookup)->Threads(1)->Threads(8)->UseRealTime();

void BM_RsGetLoginStatus(benchmark::State& state) {
  const std::uint16_t h = lastOfFullTable();
  bool status = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rs_get_login_status(h, &status));
    benchmark::DoNotOptimize(status);
  }
}
BENCHMARK(BM_RsGetLoginStatus)->Threads(1)->Threads(8)->UseRealTime();

}  // namespace
