// Cost of one remote call, read against the floor measured in the same run:
//   BM_RawPingPong     request/reply of the same frame sizes over raw sockets
//   BM_ConnectorSend   the transport alone (frame write, reads, timer)
//   BM_RemoteCall      a no-parameter int call through the whole stub path
//   BM_StubInMemory    the stub's local work (params, dump, parse, decode)
//   BM_GenerateRequestId
// Latency counters (p50_us, p99_us) are per-iteration wall times.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/loopback_floor.h"
#include "jsonrpc_client/api_impl.h"
#include "src/connector_asio/connector_asio.h"

namespace {

using namespace zudiro_bench;

BENCHMARK(BM_RawPingPong)->UseRealTime();

void BM_ConnectorSend(benchmark::State& state) {
  Peer peer(kReplyFrame, false);
  kesh::vorn_sdk::ConnectorAsio conn;
  conn.connect("127.0.0.1", peer.port());
  conn.login("", "");
  conn.setRequestTimeout(1000);
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(conn.Send(kRequest));
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
}
BENCHMARK(BM_ConnectorSend)->UseRealTime();

void BM_RemoteCall(benchmark::State& state) {
  Peer peer(kReplyFrame, false);
  auto conn = std::make_shared<kesh::vorn_sdk::ConnectorAsio>();
  conn->connect("127.0.0.1", peer.port());
  conn->login("", "");
  conn->setRequestTimeout(1000);
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(conn, jsonrpccxx::version::v2);
  kesh::jsonrpc_client::ApiImpl block(client, "SystemInfo.");
  std::vector<double> us;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(
        kesh::jsonrpc_client::remoteCall<int>(&block, "getInterfaceVersionCode"));
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  reportLatency(state, us);
}
BENCHMARK(BM_RemoteCall)->UseRealTime();

struct CannedConnector : jsonrpccxx::IClientConnector {
  std::string reply =
      R"({"id":"abcdefgh-ijkl-mnop","jsonrpc":"2.0","result":[0.1,0.2,0.3,0.4,0.5,0.6]})";
  std::string Send(const std::string& request) override {
    benchmark::DoNotOptimize(request.data());
    return reply;
  }
};

void BM_StubInMemory(benchmark::State& state) {
  auto client = std::make_shared<jsonrpccxx::JsonRpcClient>(std::make_shared<CannedConnector>(),
                                                            jsonrpccxx::version::v2);
  kesh::jsonrpc_client::ApiImpl block(client, "rob1.MotionControl.");
  const std::vector<double> pose{0.1, 0.2, 0.3, 0.4, 0.5, 0.6};
  for (auto _ : state) {
    benchmark::DoNotOptimize(kesh::jsonrpc_client::remoteCall<std::vector<double>>(
        &block, "moveLine",
        {{"pose", pose}, {"a", 1.2}, {"v", 0.25}, {"blend_radius", 0.0}, {"duration", 0.0}}));
  }
}
BENCHMARK(BM_StubInMemory);

void BM_GenerateRequestId(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(kesh::jsonrpc_client::generateRequestId());
}
BENCHMARK(BM_GenerateRequestId);

}  // namespace
