// The offline track's costs against the controller simulator:
//   BM_OfflineTrackStart3000  a start of a 3000-waypoint track: one
//                             allocation, 300 appends of 10 joint lists, the
//                             evaluation, one validity poll and the move
//                             (requests_per_start counts them)
//   BM_OfflineTrackFile4500   reading and parsing a 4500-line track file
//                             into the track (no request; the track is
//                             cleared outside the timing)
//   BM_OfflineTrackFile1M     appending a 1 000 000-line track file (six
//                             joint angles of 9 to 10 characters a line, about
//                             65 MB, in the page cache): the time of the append
//                             (the benchmark's time) against a plain read of
//                             the same file into a 64 KiB buffer in the same
//                             iteration (floor_ms, ratio_to_floor); beside it
//                             the time to fill 48 bytes of fresh memory per
//                             line (store_ms: the page faults any track of
//                             that size costs) and the ratio to both floors
//                             together (ratio_to_read_and_store); the heap
//                             bytes the track holds per waypoint
//                             (bytes_per_waypoint; a whole wayPoint_S is 104)
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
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

// Bytes the heap hands out now (small blocks and mapped ones).
double heapInUse() {
  const struct mallinfo2 m = mallinfo2();
  return static_cast<double>(m.uordblks + m.hblkhd);
}

// The floor: the file read through once, nothing done with the bytes.
bool plainRead(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  std::vector<char> buffer(64 * 1024);
  ssize_t n;
  while ((n = ::read(fd, buffer.data(), buffer.size())) > 0)
    benchmark::DoNotOptimize(buffer.data());
  ::close(fd);
  return n == 0;
}

// The other floor: six doubles a line written to fresh memory, given back
// afterwards (as a cleared track gives its memory back).
void plainStore(std::size_t lines) {
  const std::size_t bytes = lines * 6 * sizeof(double);
  std::unique_ptr<char[]> block(new char[bytes]);
  std::memset(block.get(), 1, bytes);
  benchmark::DoNotOptimize(block.get());
}

void BM_OfflineTrackFile1M(benchmark::State& state) {
  constexpr int kLines = 1000000;
  TrackRig rig;
  if (!rig.ok) {
    state.SkipWithError("cannot log in to the simulator");
    return;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(kLines) * 64);
  char line[128];
  for (int i = 0; i < kLines; ++i) {
    const double t = 0.001 * i;
    std::snprintf(line, sizeof line, "%.6f,%.6f,%.6f,%.6f,%.6f,%.6f\n", 0.5 * t - 1.0, -t,
                  1.5 - 0.25 * t, 0.125 * t, 1.57 + 0.001 * t, -0.5 * t);
    text += line;
  }
  zudiro_test::TempFile file(text);
  const double fileBytes = static_cast<double>(text.size());
  std::string().swap(text);

  using Clock = std::chrono::steady_clock;
  double floorSeconds = 0;
  double storeSeconds = 0;
  double appendSeconds = 0;
  double bytesPerWaypoint = 0;
  for (auto _ : state) {
    const auto floorStart = Clock::now();
    if (!plainRead(file.path)) {
      state.SkipWithError("plain read failed");
      break;
    }
    const auto storeStart = Clock::now();
    plainStore(kLines);
    const auto start = Clock::now();
    const double before = heapInUse();
    if (rig.service->robotServiceOfflineTrackWaypointAppend(file.path.c_str()) != 0) {
      state.SkipWithError("append failed");
      break;
    }
    const auto end = Clock::now();
    bytesPerWaypoint = (heapInUse() - before) / kLines;
    floorSeconds += std::chrono::duration<double>(storeStart - floorStart).count();
    storeSeconds += std::chrono::duration<double>(start - storeStart).count();
    appendSeconds += std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    rig.service->robotServiceOfflineTrackWaypointClear();
  }
  const double iterations = static_cast<double>(state.iterations());
  state.counters["floor_ms"] = 1000.0 * floorSeconds / iterations;
  state.counters["bytes_per_waypoint"] = bytesPerWaypoint;
  state.counters["store_ms"] = 1000.0 * storeSeconds / iterations;
  state.counters["ratio_to_floor"] = appendSeconds / floorSeconds;
  state.counters["ratio_to_read_and_store"] = appendSeconds / (floorSeconds + storeSeconds);
  state.counters["file_MB"] = fileBytes / 1e6;
}
BENCHMARK(BM_OfflineTrackFile1M)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
