// The offline track's costs against the controller simulator:
//   BM_OfflineTrackStart3000  a start of a 3000-waypoint track: one
//                             allocation, 300 appends of 10 joint lists, the
//                             evaluation, one validity poll and the move
//                             (requests_per_start counts them)
//   BM_OfflineTrackFile4500   reading and parsing a 4500-line track file
//                             into the track (no request; the track is
//                             cleared outside the timing)
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "robot_service/service_interface.h"
#include "tests/support/sim_process.h"
#include "tests/support/temp_file.h"

namespace {

using zudiro_test::SimProcess;

// A logged-in service whose path-buffer requests the simulator accepts.
struct TrackRig {
  SimProcess sim{std::vector<std::string>{"--base-port"}};
  std::unique_ptr<ServiceInterface> service = std::make_unique<ServiceInterface>();
  bool ok = false;

  TrackRig() {
    sim.command({{"cmd", "rtde_autostream"}, {"on", false}});
    if (service->robotServiceLogin("127.0.0.1", sim.basePort(), "u", "p") != 0) return;
    for (const char* m : {"pathBufferAlloc", "pathBufferAppend", "pathBufferEval", "movePathBuffer",
                          "pathBufferFree"}) {
      sim.setAction(std::string("rob1.MotionControl.") + m, {{"result", 0}});
    }
    sim.setAction("rob1.MotionControl.pathBufferValid", {{"result", true}});
    ok = true;
  }
};

void BM_OfflineTrackStart3000(benchmark::State& state) {
  TrackRig rig;
  if (!rig.ok) {
    state.SkipWithError("cannot log in to the simulator");
    return;
  }
  std::vector<vorn_robot_namespace::wayPoint_S> track(3000);
  for (std::size_t i = 0; i < track.size(); ++i) {
    for (int j = 0; j < 6; ++j) track[i].jointAngles[j] = 0.001 * static_cast<double>(i) + j;
  }
  rig.service->robotServiceOfflineTrackWaypointAppend(track);
  for (auto _ : state) {
    if (rig.service->robotServiceOfflineTrackMoveStartup(true) != 0) {
      state.SkipWithError("start failed");
      break;
    }
  }
  rig.sim.command({{"cmd", "clear"}});
  rig.service->robotServiceOfflineTrackMoveStartup(true);
  state.counters["requests_per_start"] = static_cast<double>(rig.sim.requests().size());
}
BENCHMARK(BM_OfflineTrackStart3000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OfflineTrackFile4500(benchmark::State& state) {
  TrackRig rig;
  if (!rig.ok) {
    state.SkipWithError("cannot log in to the simulator");
    return;
  }
  std::string text;
  for (int i = 0; i < 4500; ++i) {
    const double a = 0.0001 * i;
    text += std::to_string(a) + "," + std::to_string(-a) + ",-1.5e-1,0," +
            std::to_string(1.57 + a) + ",0\n";
  }
  zudiro_test::TempFile file(text);
  for (auto _ : state) {
    if (rig.service->robotServiceOfflineTrackWaypointAppend(file.path.c_str()) != 0) {
      state.SkipWithError("append failed");
      break;
    }
    state.PauseTiming();
    rig.service->robotServiceOfflineTrackWaypointClear();
    state.ResumeTiming();
  }
  state.counters["lines_per_s"] = benchmark::Counter(
      4500.0 * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_OfflineTrackFile4500)->Unit(benchmark::kMillisecond);

}  // namespace
