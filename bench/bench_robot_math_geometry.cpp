// The robot service runs the tool-centre-point fit once per calibration and
// samples arcs for track moves: a fit should take a few milliseconds, a finely
// sampled half circle well under one.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "robot_math/calibration.h"
#include "robot_math/geometry.h"
#include "robot_math/robot_math.h"

namespace {

namespace rm = kesh::robot_math;

// Twenty flange poses putting the tip (0.012, -0.034, 0.157) on one point,
// positions with 1 mm noise.
std::vector<std::vector<double>> noisyFlangePoses() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> tilt(-0.7, 0.7), turn(-3.1, 3.1);
  std::normal_distribution<double> noise(0, 0.001);
  const Eigen::Vector3d tip(0.012, -0.034, 0.157), point(0.45, -0.12, 0.30);
  std::vector<std::vector<double>> poses;
  for (int i = 0; i < 20; ++i) {
    const double rx = tilt(rng), ry = tilt(rng), rz = turn(rng);
    const Eigen::Vector3d flange = point - rm::to_matrix({0, 0, 0, rx, ry, rz}).linear() * tip;
    poses.push_back(
        {flange.x() + noise(rng), flange.y() + noise(rng), flange.z() + noise(rng), rx, ry, rz});
  }
  return poses;
}

void BM_CalibrateTcp20NoisyPoses(benchmark::State& state) {
  const auto poses = noisyFlangePoses();
  std::vector<double> tcp;
  for (auto _ : state) {
    rm::calibrate_tcp(poses, tcp);
    benchmark::DoNotOptimize(tcp.data());
  }
}
BENCHMARK(BM_CalibrateTcp20NoisyPoses)->Unit(benchmark::kMillisecond);

void BM_PathMovecHalfCircleStep1mrad(benchmark::State& state) {
  const std::vector<double> p1 = {1, 0, 0, 0, 0, 0}, p2 = {0, 1, 0, 0, 0, 0},
                            p3 = {-1, 0, 0, 0, 0, 0};
  for (auto _ : state) {
    auto path = rm::pathMovec(p1, 0, p2, p3, 0, 0.001);
    benchmark::DoNotOptimize(path.data());
  }
  state.counters["points"] = static_cast<double>(rm::pathMovec(p1, 0, p2, p3, 0, 0.001).size());
}
BENCHMARK(BM_PathMovecHalfCircleStep1mrad)->Unit(benchmark::kMicrosecond);

// Floor for the arc: the same number of three-value points with one cosine
// and one sine each, built into the same list type.
void BM_FloorHalfCirclePoints(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::vector<double>> path;
    for (double phi = 0; phi < 3.141592653589793; phi += 0.001) {
      path.push_back({std::cos(phi), std::sin(phi), 0.0});
    }
    benchmark::DoNotOptimize(path.data());
  }
}
BENCHMARK(BM_FloorHalfCirclePoints)->Unit(benchmark::kMicrosecond);

}  // namespace
