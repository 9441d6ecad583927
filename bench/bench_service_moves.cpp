// The 1 ms joint poll of the robot service's joint-target wait: a waited
// profile line move against the simulator, whose joint model arrives after
// N joint reads. Figures per poll: us_per_poll and polls_per_s, and
// ratio_floor, the time per poll over its floor measured in the same run:
// one joint read through the same service connection (us_read) plus one
// 1 ms sleep (us_sleep). A ratio near 1 means the wait adds nothing of its
// own to the reads and sleeps it is made of. The move's other six requests
// are counted in the time too (a few percent of it at 200 polls).
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "robot_service/service_interface.h"
#include "tests/support/sim_process.h"

namespace {

namespace ns = vorn_robot_namespace;
using Clock = std::chrono::steady_clock;
using nlohmann::json;

const std::vector<double> kCurrent = {0.0, -0.1, 0.2, -0.3, 0.4, -0.5};
const std::vector<double> kGoal = {0.11, -0.21, 0.31, -0.41, 0.51, -0.61};
const double kTarget[6] = {0.1, -0.2, 0.3, -0.4, 0.5, -0.6};

double microsecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

void BM_JointPollWait(benchmark::State& state) {
  const int polls = static_cast<int>(state.range(0));
  zudiro_test::SimProcess sim(std::vector<std::string>{"--base-port"});
  sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
  ServiceInterface service;
  if (service.robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p") != 0) {
    state.SkipWithError("login failed");
    return;
  }
  sim.setAction("rob1.RobotAlgorithm.forwardKinematics",
                {{"result", json::array({{0.4, -0.1, 0.6, 0.1, 0.2, 0.3}, 0})}});
  sim.setAction("rob1.MotionControl.moveLine", {{"result", 0}});
  sim.setAction("rob1.RobotAlgorithm.inverseKinematics", {{"result", json::array({kGoal, 0})}});
  sim.command({{"cmd", "motion"}, {"q", kCurrent}, {"mode", "arrive"}});

  // The floor, from this run: a joint read (the model answers) and a sleep.
  constexpr int kFloorRounds = 200;
  ns::JointParam joints{};
  auto start = Clock::now();
  for (int i = 0; i < kFloorRounds; ++i) service.robotServiceGetJointAngleInfo(joints);
  const double usRead = microsecondsSince(start) / kFloorRounds;
  start = Clock::now();
  for (int i = 0; i < kFloorRounds; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const double usSleep = microsecondsSince(start) / kFloorRounds;

  ns::MoveProfile_t profile{};
  profile.endMaxLineAcc = 0.5;
  profile.endMaxLineVelc = 0.5;
  ServiceInterface::initMoveRelativeDataType(profile.relativeMove);
  ServiceInterface::initCoordCalibrateByJointAngleAndToolDataType(profile.relativeFrame);
  ServiceInterface::initToolInEndDescDataType(profile.tool);

  double waitedUs = 0.0;
  long long answered = 0;
  for (auto _ : state) {
    state.PauseTiming();
    sim.command({{"cmd", "motion"},
                 {"q", kCurrent},
                 {"mode", "polls"},
                 {"polls", polls},
                 {"line_q", kGoal}});
    state.ResumeTiming();
    const auto t0 = Clock::now();
    const int rc = service.robotServiceLineMove(profile, kTarget, true);
    waitedUs += microsecondsSince(t0);
    state.PauseTiming();
    if (rc != 0) {
      state.SkipWithError("move failed");
      break;
    }
    answered += sim.command({{"cmd", "motion_state"}})["polls"].get<long long>();
    state.ResumeTiming();
  }
  if (answered == 0) return;
  const double usPerPoll = waitedUs / static_cast<double>(answered);
  state.counters["us_per_poll"] = usPerPoll;
  state.counters["polls_per_s"] = 1e6 / usPerPoll;
  state.counters["us_read"] = usRead;
  state.counters["us_sleep"] = usSleep;
  state.counters["ratio_floor"] = usPerPoll / (usRead + usSleep);
}
BENCHMARK(BM_JointPollWait)->Arg(200)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
