// A first program against a controller: connect, log in, list the robots,
// read joints and tool pose, move joint 1 a little, watch the joints on the
// real-time channel for one second, send a script, disconnect.
// Usage: basic_client [base_port [host]]: JSON-RPC on base_port + 4, the
// real-time channel on base_port + 10, the script channel on base_port + 2
// (the simulator's serve mode; base port 30000 unless given).
// [head]
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common_interface/motion_control.h"
#include "common_interface/robot_interface.h"
#include "common_interface/robot_state.h"
#include "common_interface/system_info.h"
#include "common_interface/vorn_exception.h"
#include "src/connector_rtde_tcp/rtde_client.h"
#include "src/connector_script_tcp/script_client.h"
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
// [/head]

int main(int argc, char** argv) {
  const int base = argc > 1 ? std::atoi(argv[1]) : 30000;
  const std::string host = argc > 2 ? argv[2] : "127.0.0.1";  // numeric IPv4 only

  // [quickstart]
  using namespace kesh;
  vorn_sdk::RpcClient rpc;
  rpc.setRequestTimeout(1000);  // ms; the default of 10 ms suits a controller on this machine only
  int rc = rpc.connect(host, base + 4);  // 0, -8 refused, -15 interface version
  if (rc != 0) {
    std::fprintf(stderr, "connect to %s:%d failed: %d\n", host.c_str(), base + 4, rc);
    return 1;
  }
  try {
    rpc.login("user", "password");  // sends nothing but the robot discovery
    std::printf("controller interface version code: %d\n",
                rpc.getSystemInfo()->getInterfaceVersionCode());
    const std::vector<std::string> names = rpc.getRobotNames();
    std::printf("robots:");
    for (const auto& name : names) std::printf(" %s", name.c_str());
    std::printf("\n");
    if (names.empty()) return 1;

    auto robot = rpc.getRobotInterface(names.front());
    auto state = robot->getRobotState();
    std::vector<double> q = state->getJointPositions();
    std::printf("joint positions: %s\n", join(q).c_str());
    std::printf("tcp pose:        %s\n", join(state->getTcpPose()).c_str());
    std::printf("robot mode:      %d\n", static_cast<int>(state->getRobotModeType()));
    std::printf("powered on:      %s\n", state->isPowerOn() ? "yes" : "no");

    // moveJoint(q, acceleration, speed, blend radius, duration) returns 0
    // once the controller accepted the move; getExecId stays the move's id
    // until it has ended, then -1.
    auto motion = robot->getMotionControl();
    q[0] += 0.1;
    std::printf("joint move: %d\n", motion->moveJoint(q, 1.0, 0.5, 0.0, 0.0));
    for (int i = 0; i < 200 && motion->getExecId() != -1; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    std::printf("joint positions: %s\n", join(state->getJointPositions()).c_str());
  } catch (const common_interface::VornException& e) {
    std::fprintf(stderr, "remote call failed: %d %s\n", e.code(), e.what());
    return 1;
  }

  // Real-time channel: the joint positions at 50 Hz, for one second. The
  // callback runs on the client's "rtde" thread.
  vorn_sdk::RtdeClient rtde;
  if (rtde.connect(host, base + 10) != 0 || rtde.login("user", "password") != 0) return 1;
  const int chanel = rtde.setTopic(false, {"R1_actual_q"}, 50.0, 0);
  std::mutex lock;
  std::vector<double> latest;
  std::atomic<int> packets{0};
  rtde.subscribe(chanel, [&](vorn_sdk::InputParser& in) {
    std::vector<double> values = in.popVectorDouble();
    std::lock_guard<std::mutex> hold(lock);
    latest = values;
    ++packets;
  });
  std::this_thread::sleep_for(std::chrono::seconds(1));
  rtde.removeTopic(false, chanel);  // stops the stream and drops the subscription
  {
    std::lock_guard<std::mutex> hold(lock);
    std::printf("real-time packets in 1 s: %d, last: %s\n", packets.load(), join(latest).c_str());
  }

  // Script channel: "def hello() \n" + what the writer appends + "end\n".
  vorn_sdk::ScriptClient script;
  if (script.connect(host, base + 2) != 0 || script.login("user", "password") != 0) return 1;
  rc = script.send("hello", [](vorn_sdk::ScriptWriter& w) {
    w.append("textmsg(\"hello from C++\")");
    return 0;
  });
  std::printf("script sent: %d\n", rc);

  script.disconnect();
  rtde.disconnect();
  rpc.logout();
  rpc.disconnect();
  // [/quickstart]
  return 0;
}
