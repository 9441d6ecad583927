// Pose algebra sits inside the loops of path sampling and calibration, so each
// call should stay around a microsecond or below.
#include <benchmark/benchmark.h>

#include <vector>

#include "robot_math/robot_math.h"

namespace {

const std::vector<double> kA = {-0.5934, 0.1047, 0.9335, -2.2079, -0.2715, 3.0899};
const std::vector<double> kB = {0.153, 0.7136, 0.1824, -0.3197, -1.063, 1.2671};

void BM_PoseTrans(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kesh::robot_math::pose_trans(kA, kB));
}
BENCHMARK(BM_PoseTrans);

void BM_PoseInverse(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kesh::robot_math::pose_inverse(kA));
}
BENCHMARK(BM_PoseInverse);

void BM_InterpolatePose(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kesh::robot_math::interpolate_pose(kA, kB, 0.37));
}
BENCHMARK(BM_InterpolatePose);

}  // namespace
