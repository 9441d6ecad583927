// Connects to a controller, logs in, lists its robots and reads a few state
// values of the first one.
// Usage: basic_client [rpc_port [host]]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common_interface/robot_interface.h"
#include "common_interface/robot_state.h"
#include "common_interface/system_info.h"
#include "common_interface/vorn_exception.h"
#include "src/rpc/rpc.h"

namespace {

std::string join(const std::vector<double>& values) {
  std::string out;
  for (double v : values) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%s%.4f", out.empty() ? "" : ", ", v);
    out += buf;
  }
  return "[" + out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 30004;
  const std::string host = argc > 2 ? argv[2] : "127.0.0.1";

  kesh::vorn_sdk::RpcClient client;
  // The default of 10 ms is meant for a controller on the same machine.
  client.setRequestTimeout(1000);
  int rc = client.connect(host, port);
  if (rc != 0) {
    std::fprintf(stderr, "connect to %s:%d failed: %d\n", host.c_str(), port, rc);
    return 1;
  }
  try {
    client.login("user", "password");
    std::printf("controller interface version code: %d\n",
                client.getSystemInfo()->getInterfaceVersionCode());
    const auto names = client.getRobotNames();
    std::printf("robots:");
    for (const auto& name : names) std::printf(" %s", name.c_str());
    std::printf("\n");
    if (names.empty()) return 0;

    auto state = client.getRobotInterface(names.front())->getRobotState();
    std::printf("%s joint positions: %s\n", names.front().c_str(),
                join(state->getJointPositions()).c_str());
    std::printf("%s tcp pose:        %s\n", names.front().c_str(),
                join(state->getTcpPose()).c_str());
    std::printf("%s robot mode:      %d\n", names.front().c_str(),
                static_cast<int>(state->getRobotModeType()));
    std::printf("%s powered on:      %s\n", names.front().c_str(),
                state->isPowerOn() ? "yes" : "no");
  } catch (const kesh::common_interface::VornException& e) {
    std::fprintf(stderr, "remote call failed: %d %s\n", e.code(), e.what());
    return 1;
  }
  client.logout();
  client.disconnect();
  return 0;
}
