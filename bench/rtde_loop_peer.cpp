// The controller side of the closed-loop benchmark as a program of its own,
// so a Python client meets the same peer as the native one (and no Python
// thread of the peer shares the client's interpreter):
//   rtde_loop_peer client HZ COUNT   waits for a real-time client
//   rtde_loop_peer floor HZ COUNT    runs the raw echo floor itself
// Prints {"port": P} at once, then one JSON line of results.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "bench/rtde_loop.h"

int main(int argc, char** argv) {
  if (argc != 4 || (std::strcmp(argv[1], "client") != 0 && std::strcmp(argv[1], "floor") != 0)) {
    std::fprintf(stderr, "usage: rtde_loop_peer client|floor HZ COUNT\n");
    return 2;
  }
  const bool floor = std::strcmp(argv[1], "floor") == 0;
  const int hz = std::atoi(argv[2]);
  const long count = std::atol(argv[3]);
  zudiro_bench::LoopPeer peer(!floor);
  std::printf("{\"port\": %d}\n", peer.port());
  std::fflush(stdout);
  zudiro_bench::LoopResult r;
  std::thread run([&] { r = peer.run(hz, count); });
  std::unique_ptr<zudiro_bench::RawEcho> echo;
  if (floor) echo = std::make_unique<zudiro_bench::RawEcho>(peer.port());
  run.join();
  echo.reset();
  std::printf(
      "{\"sent\": %ld, \"answered\": %ld, \"seconds\": %.6f, \"p50_us\": %.3f, "
      "\"p99_us\": %.3f}\n",
      r.sent, r.answered, r.seconds, r.percentile(0.50), r.percentile(0.99));
  return 0;
}
