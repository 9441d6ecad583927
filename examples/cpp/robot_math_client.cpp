// Robot math next to the remote API: reads the tool pose from a controller
// and computes locally where a point 0.1 m ahead of the tool lies, the
// tool's quaternion, and the distance the tool moves for a joint move.
// Usage: robot_math_client [base_port [host]] (JSON-RPC on base_port + 4).
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common_interface/robot_interface.h"
#include "common_interface/robot_state.h"
#include "common_interface/vorn_exception.h"
#include "robot_math/robot_math.h"
#include "src/rpc/rpc.h"

int main(int argc, char** argv) {
  const int base = argc > 1 ? std::atoi(argv[1]) : 30000;
  const std::string host = argc > 2 ? argv[2] : "127.0.0.1";
  namespace rm = kesh::robot_math;

  kesh::vorn_sdk::RpcClient rpc;
  rpc.setRequestTimeout(1000);
  if (rpc.connect(host, base + 4) != 0) return 1;
  try {
    rpc.login("user", "password");
    auto state = rpc.getRobotInterface(rpc.getRobotNames().at(0))->getRobotState();
    const std::vector<double> tcp = state->getTcpPose();
    // A pose composed in the tool frame: 0.1 m along the tool's z axis.
    const std::vector<double> ahead = rm::pose_trans(tcp, {0.0, 0.0, 0.1, 0.0, 0.0, 0.0});
    const std::vector<double> q = rm::rpy_to_quaternion({tcp[3], tcp[4], tcp[5]});
    std::printf("tcp pose:      %.4f %.4f %.4f %.4f %.4f %.4f\n", tcp[0], tcp[1], tcp[2], tcp[3],
                tcp[4], tcp[5]);
    std::printf("0.1 m ahead:   %.4f %.4f %.4f\n", ahead[0], ahead[1], ahead[2]);
    std::printf("distance:      %.4f m\n", rm::pose_distance(tcp, ahead));
    std::printf("quaternion:    %.4f %.4f %.4f %.4f\n", q[0], q[1], q[2], q[3]);
    std::printf(
        "round trip:    %s\n",
        rm::pose_equal(
            rm::pose_trans(ahead, rm::pose_inverse(rm::pose_trans(rm::pose_inverse(tcp), ahead))),
            tcp, 1e-9)
            ? "equal"
            : "differs");
  } catch (const kesh::common_interface::VornException& e) {
    std::fprintf(stderr, "remote call failed: %d %s\n", e.code(), e.what());
    return 1;
  }
  rpc.logout();
  rpc.disconnect();
  return 0;
}
