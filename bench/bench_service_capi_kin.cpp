// What the rs_ call boundary adds to a pure service function: the handle
// lookup, the pointer checks and the exception guard of rs_rpy_to_quaternion
// against the direct ServiceInterface::RPYToQuaternion. One thread, and eight
// threads each on a context of its own (each locks only its own context).
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include <benchmark/benchmark.h>

#include "robot_service/rs_api.h"
#include "robot_service/rs_boundary.h"

namespace {

constexpr int kContexts = 8;

const std::vector<std::uint16_t>& contexts() {
  static const std::vector<std::uint16_t> handles = [] {
    std::vector<std::uint16_t> out(kContexts);
    for (auto& h : out) {
      if (rs_create_context(&h) != 0) std::abort();
    }
    return out;
  }();
  return handles;
}

vorn_robot_namespace::Rpy rpyOf(int thread) { return {0.3 + 0.01 * thread, -0.4, 2.5}; }

void BM_RsRpyToQuaternion(benchmark::State& state) {
  const std::uint16_t h = contexts()[static_cast<std::size_t>(state.thread_index())];
  const auto rpy = rpyOf(state.thread_index());
  vorn_robot_namespace::Ori ori{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(rs_rpy_to_quaternion(h, &rpy, &ori));
    benchmark::DoNotOptimize(ori);
  }
}
BENCHMARK(BM_RsRpyToQuaternion)->Threads(1)->Threads(kContexts)->UseRealTime();

void BM_ServiceRpyToQuaternion(benchmark::State& state) {
  const std::shared_ptr<ServiceInterface> service = kesh::robot_service::rs_find_context(
      contexts()[static_cast<std::size_t>(state.thread_index())]);
  if (!service) std::abort();
  const auto rpy = rpyOf(state.thread_index());
  vorn_robot_namespace::Ori ori{};
  for (auto _ : state) {
    benchmark::DoNotOptimize(service->RPYToQuaternion(rpy, ori));
    benchmark::DoNotOptimize(ori);
  }
}
BENCHMARK(BM_ServiceRpyToQuaternion)->Threads(1)->Threads(kContexts)->UseRealTime();

}  // namespace
